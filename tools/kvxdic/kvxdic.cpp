// kvxdic: the system dictionary compiler.
//   kvxdic compile [--big-endian] [--no-stamp] SRC OUT   text source to a dictionary file
//   kvxdic dump DIC [OUT]                                a dictionary file back to source text
// The source format is described in SOURCE_FORMAT.md beside this file.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kvxlang/dict/system_dictionary_writer.h"
#include "tools/kvxdic/dictionary_source.h"

namespace {

// Prints the synopsis to standard error and returns 2, the exit status that main gives every
// command line it rejects.
int usage() {
    std::fprintf(stderr,
                 "usage: kvxdic compile [--big-endian] [--no-stamp] SRC OUT\n"
                 "       kvxdic dump DIC [OUT]\n");
    return 2;
}

// Reads the whole file in binary mode so the bytes reach the parser or the dump unchanged. It
// returns false when the file cannot be opened or the read hits a stream error; an empty file
// gives empty data and true.
bool readFile(const std::string& path, std::string* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes the whole file under a temporary name beside it and renames it into place, so that
// OUT is either the old file or the complete new one.
bool writeFileAtomically(const std::string& path, const void* data, size_t size) {
    // The temporary is OUT with ".part" appended, in the same directory, and any leftover from an
    // earlier run is truncated.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "kvxdic: cannot create %s\n", temporary.c_str());
            return false;
        }
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Flushing before the check makes a write error still held in the buffer show up here
        // instead of at the unchecked close.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "kvxdic: cannot write %s\n", temporary.c_str());
            out.close();
            // The partial temporary is closed and then removed, so a failed write leaves no .part
            // file behind.
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Systems whose rename does not replace an existing file.
        std::remove(path.c_str());
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "kvxdic: cannot rename %s to %s\n", temporary.c_str(),
                         path.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    return true;
}

// Parses SRC into the builder and stops with nothing written if any line is malformed. Otherwise
// it builds the image, reports skipped entries and writes OUT atomically, returning 0 on success
// and 1 on any failure.
int compile(const std::string& source, const std::string& output,
            const kvxlang::DictionaryImageOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    std::string text;
    if (!readFile(source, &text)) {
        std::fprintf(stderr, "kvxdic: cannot read %s\n", source.c_str());
        return 1;
    }
    kvxlang::DictionaryImageBuilder builder;
    kvxdic::SourceReport report;
    const bool sound = kvxdic::readDictionarySource(text, &builder, &report);
    // Errors are printed as SRC:LINE: text whether or not the parse as a whole is sound.
    for (const kvxdic::SourceMessage& m : report.errors)
        std::fprintf(stderr, "%s:%u: %s\n", source.c_str(), m.line, m.text.c_str());
    if (!sound) {
        std::fprintf(stderr, "kvxdic: %s has malformed lines; nothing written\n", source.c_str());
        return 1;
    }
    // The source text is not read again after parsing, so its buffer is released before the image
    // is built.
    text.clear();
    text.shrink_to_fit();

    // Progress lines appear only for 100000 or more entries; smaller builds print just the final
    // summary.
    const bool longCompile = builder.entryCount() >= 100000;
    size_t lastShown = 0;
    std::vector<kvxlang::SkippedEntry> skipped;
    const std::vector<uint8_t> image =
        builder.build(options, &skipped, [&](size_t done, size_t total) {
            if (!longCompile) return;
            // Percent done, with an empty build counting as 100. With 400000 words, done 100000
            // gives 25, which reaches lastShown + 25 from 0, so it prints and sets lastShown to
            // 25. Lines therefore come at each quarter, and done == total always prints the last
            // one.
            const size_t percent = total == 0 ? 100 : done * 100 / total;
            if (percent >= lastShown + 25 || done == total) {
                std::fprintf(stderr, "kvxdic: encoded %zu of %zu words\n", done, total);
                lastShown = percent;
            }
        });
    // Skips from parsing and from encoding are both reported against source lines; for an encoder
    // skip the entry's tag serves as the line number.
    for (const kvxdic::SourceMessage& m : report.skipped)
        std::fprintf(stderr, "%s:%u: skipped: %s\n", source.c_str(), m.line, m.text.c_str());
    for (const kvxlang::SkippedEntry& s : skipped)
        std::fprintf(stderr, "%s:%u: skipped: %s\n", source.c_str(), s.tag, s.reason.c_str());
    if (!writeFileAtomically(output, image.data(), image.size())) return 1;

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Words written are the parsed words less the encoder's skips; the skipped count adds the
    // parser's skips and the encoder's.
    std::fprintf(stderr,
                 "kvxdic: %s: %zu words, %zu skipped, %zu fixed-expression groups, %zu bytes, "
                 "%.1f s\n",
                 output.c_str(), report.words - skipped.size(),
                 report.skipped.size() + skipped.size(), report.groups, image.size(), seconds);
    return 0;
}

// Decodes DIC back to source text under a header comment naming DIC. With no OUT the text goes to
// standard output; otherwise OUT is written atomically.
int dump(const std::string& path, const char* output) {
    std::string data;
    if (!readFile(path, &data)) {
        std::fprintf(stderr, "kvxdic: cannot read %s\n", path.c_str());
        return 1;
    }
    std::string text = "# kvxdic dump of " + path + "\n";
    std::string error;
    std::vector<std::string> warnings;
    // Warnings are printed only when the dump succeeds; a failure prints its error and writes
    // nothing.
    if (!kvxdic::dumpDictionary(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &text,
                                &error, &warnings)) {
        std::fprintf(stderr, "kvxdic: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    for (const std::string& w : warnings)
        std::fprintf(stderr, "kvxdic: %s: %s\n", path.c_str(), w.c_str());
    if (output == nullptr) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // The exit status follows the flush, so a failed write to standard output still returns 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return writeFileAtomically(output, text.data(), text.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "compile") {
        kvxlang::DictionaryImageOptions options;
        std::vector<std::string> paths;
        for (int i = 2; i < argc; ++i) {
            // Options may come before, between or after the two paths. Any other argument starting
            // with '-' is rejected, but a lone "-" has an empty second character and is taken as a
            // path.
            if (std::strcmp(argv[i], "--big-endian") == 0)
                options.bigEndianHeader = true;
            else if (std::strcmp(argv[i], "--no-stamp") == 0)
                options.stamp = false;
            else if (argv[i][0] == '-' && argv[i][1] != '\0')
                return usage();
            else
                paths.push_back(argv[i]);
        }
        if (paths.size() != 2) return usage();
        return compile(paths[0], paths[1], options);
    }
    if (command == "dump") {
        if (argc != 3 && argc != 4) return usage();
        return dump(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    return usage();
}
