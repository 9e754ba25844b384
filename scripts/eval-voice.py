#!/usr/bin/env python3
"""Compares the engine's speech with its source voice (Open JTalk with the HTS voice).

For each sentence both are rendered; the two are aligned by dynamic time warping on
mel-frequency cepstra, and the script reports per sentence and on average:
  - mel-cepstral distortion in dB (cepstra c1..c24 of the log amplitude of a 40-band mel
    spectrum, 25 ms frames every 5 ms, over the aligned frames of speech; close to, not the
    same as, the distortion of SPTK-style mel-cepstra),
  - F0 RMSE in Hz and F0 correlation over aligned frames that both voice,
  - the speaking rate in morae per second of each (morae of Open JTalk's reading over the time
    from the first to the last frame of speech),
  - clicks per second of voiced speech in each (short broadband bursts),
and writes a spectrogram of each pair (engine, a short gap, source) with sox.

usage: eval-voice.py [--sentences FILE | --rohan N] [--out DIR] [--kvxsay PATH]
                    [--source-readings]
Sentences are one per line; a ROHAN transcript line "ID:text(ruby),reading" is reduced to its
text. The default is the first 20 ROHAN4600 sentences from ../shared/eval.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 16000
FRAME = 400  # 25 ms
HOP = 80  # 5 ms
MELS = 40
CEPS = 24
SMALL_KANA = set("ァィゥェォャュョヮ")
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OJT_DIC = "/var/lib/mecab/dic/open-jtalk/naist-jdic"


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise ValueError(f"{path}: not 16-bit mono")
        rate = w.getframerate()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    if rate != RATE:
        raise ValueError(f"{path}: {rate} Hz, expected {RATE}")
    return x


def to_16k(src, dst):
    subprocess.run(["sox", "-G", src, "-r", str(RATE), "-b", "16", dst, "rate", "-v"], check=True)


def frames(x):
    if len(x) < FRAME:
        x = np.pad(x, (0, FRAME - len(x)))
    n = 1 + (len(x) - FRAME) // HOP
    idx = np.arange(FRAME)[None, :] + HOP * np.arange(n)[:, None]
    return x[idx]


def mel_filterbank():
    def hz_to_mel(f):
        return 2595 * np.log10(1 + f / 700)

    def mel_to_hz(m):
        return 700 * (10 ** (m / 2595) - 1)

    nfft = 512
    points = mel_to_hz(np.linspace(hz_to_mel(60), hz_to_mel(RATE / 2 - 200), MELS + 2))
    bins = np.floor((nfft + 1) * points / RATE).astype(int)
    fb = np.zeros((MELS, nfft // 2 + 1))
    for m in range(1, MELS + 1):
        a, b, c = bins[m - 1], bins[m], bins[m + 1]
        for k in range(a, b):
            fb[m - 1, k] = (k - a) / max(1, b - a)
        for k in range(b, c):
            fb[m - 1, k] = (c - k) / max(1, c - b)
    return fb


FB = mel_filterbank()
# Cepstra on the scale of mel-cepstral analysis: the log amplitude spectrum (on the mel
# bands) is c0 + 2 sum c_n cos(n w), so c_n is the band mean of log amplitude times cos(n w).
DCT = np.array([[math.cos(math.pi * i * (j + 0.5) / MELS) for j in range(MELS)]
                for i in range(CEPS + 1)]) / MELS


def cepstra(x):
    f = frames(x) * np.hanning(FRAME)
    power = np.abs(np.fft.rfft(f, 512)) ** 2
    logmel = 0.5 * np.log(np.maximum(power @ FB.T, 1e-3))  # log amplitude
    c = logmel @ DCT.T
    energy = 10 * np.log10(np.maximum((f ** 2).mean(axis=1), 1e-10))
    return c, energy


def f0_pass(x, f_lo, f_hi):
    """Normalised autocorrelation per frame between f_lo and f_hi Hz; 0 where not clearly
    periodic."""
    out = []
    lo, hi = int(RATE // f_hi), int(math.ceil(RATE / f_lo))
    win = 640
    for start in range(0, max(1, len(x) - win - hi), HOP):
        seg = x[start:start + win + hi]
        a = seg[:win]
        if np.dot(a, a) < 1e3 * win:
            out.append(0.0)
            continue
        r = np.array([np.dot(a, seg[lag:lag + win]) /
                      math.sqrt(np.dot(a, a) * np.dot(seg[lag:lag + win], seg[lag:lag + win]) + 1e-9)
                      for lag in range(lo, hi + 1)])
        best = r.max()
        lag = None
        for i in range(1, len(r) - 1):
            if r[i] >= 0.9 * best and r[i] >= r[i - 1] and r[i] >= r[i + 1]:
                lag = lo + i
                break
        out.append(RATE / lag if lag and best >= 0.5 else 0.0)
    return np.array(out)


def f0_track(x):
    """F0 per 5 ms frame in two passes: a first pass over 70-600 Hz finds the speaker's range,
    and the second searches only from 0.75 x its 15th percentile to 1.5 x its 65th (the range
    estimate of De Looze and Hirst). Frames whose periodicity lies outside that range, halved
    or doubled periods at voicing edges and joins, then count as unvoiced instead of as
    octave errors of a whole octave or more."""
    first = f0_pass(x, 70, 600)
    voiced = first[first > 0]
    if len(voiced) < 10:
        return first
    f_lo = max(70.0, 0.75 * float(np.percentile(voiced, 15)))
    f_hi = min(800.0, 1.5 * float(np.percentile(voiced, 65)))
    return f0_pass(x, f_lo, f_hi)


def clicks(x, f0):
    """Short broadband bursts inside voiced speech: 4 ms frames whose first-difference energy
    stands 12 dB above the median of the 60 ms around them. Counted per second of voicing."""
    d = np.diff(x)
    win, hop = 64, 32
    n = max(0, (len(d) - win) // hop)
    e = np.array([np.dot(d[k * hop:k * hop + win], d[k * hop:k * hop + win]) for k in range(n)])
    count, voiced_frames, last = 0, 0, -10
    for k in range(7, n - 7):
        f = (k * hop + win // 2) // HOP
        if f >= len(f0) or f0[f] <= 0:
            continue
        voiced_frames += 1
        if e[k] > 10 ** 1.2 * np.median(e[k - 7:k + 8]) and k - last > 2:
            count += 1
            last = k
    seconds = voiced_frames * hop / RATE
    return count / seconds if seconds > 0 else 0.0


def dtw(a, b):
    """Path of aligned frame pairs minimising the summed Euclidean distance."""
    cost = np.sqrt(((a[:, None, :] - b[None, :, :]) ** 2).sum(axis=2))
    n, m = cost.shape
    acc = np.full((n + 1, m + 1), np.inf)
    acc[0, 0] = 0
    for i in range(1, n + 1):
        row = acc[i]
        prev = acc[i - 1]
        c = cost[i - 1]
        diag = np.minimum(prev[:-1], prev[1:])  # from (i-1, j-1) or (i-1, j)
        for j in range(1, m + 1):
            row[j] = c[j - 1] + min(diag[j - 1], row[j - 1])
    path = []
    i, j = n, m
    while i > 0 and j > 0:
        path.append((i - 1, j - 1))
        steps = [(acc[i - 1, j - 1], i - 1, j - 1), (acc[i - 1, j], i - 1, j), (acc[i, j - 1], i, j - 1)]
        _, i, j = min(steps)
    return path[::-1]


def speech_span(energy):
    """First and last frame within 35 dB of the loudest frame."""
    loud = np.where(energy > energy.max() - 35)[0]
    return (loud[0], loud[-1]) if len(loud) else (0, len(energy) - 1)


def count_morae(reading):
    return sum(1 for ch in reading if "ァ" <= ch <= "ヴ" or ch == "ー") - \
        sum(1 for ch in reading if ch in SMALL_KANA)


def source_reading(trace):
    """Open JTalk's pronunciation (katakana) from its trace."""
    with open(trace, encoding="utf-8") as f:
        text = f.read()
    part = text.split("[Text analysis result]")[1].split("[Output label]")[0]
    reading = ""
    for line in part.strip().splitlines():
        fields = line.split(",")
        if len(fields) > 9 and fields[9] not in ("*", "、"):
            reading += fields[9].replace("’", "")
    return reading


# Two-character spellings where the table above uses them.
SPELL = {
    ("s", "i"): "スィ", ("z", "i"): "ズィ", ("t", "i"): "ティ", ("t", "u"): "トゥ",
    ("d", "i"): "ディ", ("d", "u"): "ドゥ", ("w", "i"): "ウィ", ("w", "e"): "ウェ",
    ("w", "o"): "ヲ", ("y", "i"): "イ", ("y", "e"): "イェ", ("f", "a"): "ファ", ("f", "i"): "フィ",
    ("f", "u"): "フ", ("f", "e"): "フェ", ("f", "o"): "フォ", ("v", "a"): "ヴァ", ("v", "i"): "ヴィ",
    ("v", "u"): "ヴ", ("v", "e"): "ヴェ", ("v", "o"): "ヴォ",
    ("sh", "a"): "シャ", ("sh", "i"): "シ", ("sh", "u"): "シュ", ("sh", "e"): "シェ", ("sh", "o"): "ショ",
    ("ch", "a"): "チャ", ("ch", "i"): "チ", ("ch", "u"): "チュ", ("ch", "e"): "チェ", ("ch", "o"): "チョ",
    ("j", "a"): "ジャ", ("j", "i"): "ジ", ("j", "u"): "ジュ", ("j", "e"): "ジェ", ("j", "o"): "ジョ",
    ("ts", "a"): "ツァ", ("ts", "i"): "ツィ", ("ts", "u"): "ツ", ("ts", "e"): "ツェ", ("ts", "o"): "ツォ",
    ("ty", "u"): "テュ", ("dy", "u"): "デュ",
}
Y_BASE = {"ky": "キ", "gy": "ギ", "ny": "ニ", "hy": "ヒ", "by": "ビ", "py": "ピ", "my": "ミ", "ry": "リ",
          "ty": "テ", "dy": "デ"}
Y_SMALL = {"a": "ャ", "u": "ュ", "o": "ョ", "e": "ェ", "i": "ィ"}
VOWELS = "aiueo"


def mora_kana(consonant, vowel):
    if (consonant, vowel) in SPELL:
        return SPELL[(consonant, vowel)]
    if consonant in Y_BASE:
        return Y_BASE[consonant] + Y_SMALL[vowel]
    row = {"": "アイウエオ", "k": "カキクケコ", "g": "ガギグゲゴ", "s": "サシスセソ", "z": "ザジズゼゾ",
           "t": "タチツテト", "d": "ダヂヅデド", "n": "ナニヌネノ", "h": "ハヒフヘホ", "b": "バビブベボ",
           "p": "パピプペポ", "m": "マミムメモ", "r": "ラリルレロ", "w": "ワイウエオ", "y": "ヤイユエヨ"}
    return row[consonant][VOWELS.index(vowel)]


def phonetic_from_labels(trace):
    """The phonetic symbol string of Open JTalk's own reading: its accent phrases with their
    nuclei, devoiced vowels, pauses and the sentence end, from the full-context labels."""
    with open(trace, encoding="utf-8") as f:
        text = f.read()
    labels = [l.split()[2] for l in text.split("[Output label]")[1].strip().split("\n\n")[0].splitlines()]
    out = ""
    consonant = ""
    last_vowel = ""
    phrase_key = None
    for lab in labels:
        ph = lab.split("-")[1].split("+")[0]
        if ph == "sil":
            continue
        if ph == "pau":
            out += "、"
            phrase_key = None
            continue
        a = re.search(r"/A:([-\d]+)\+(\d+)\+(\d+)/", lab)
        fld = re.search(r"/F:(\d+)_(\d+)#", lab)
        i_field = re.search(r"/I:(\d+)-(\d+)@(\d+)", lab)
        key = (i_field.group(3) if i_field else "", fld.group(1), fld.group(2),
               int(a.group(2)) - int(a.group(3)) if a else 0)
        if ph in VOWELS or ph in VOWELS.upper() or ph in ("N", "cl"):
            mora_no = int(a.group(2))
            # Every accent phrase numbers its morae from 1: a first mora after one of an
            # earlier phrase starts a new phrase, even when the two phrases look alike.
            if phrase_key is not None and mora_no == 1:
                out += "　"
            if phrase_key is None or mora_no == 1:
                phrase_key = key
            accent = int(fld.group(2))
            if ph == "N":
                out += "ン"
            elif ph == "cl":
                out += "ッ"
            else:
                v = ph.lower()
                # A vowel that repeats the one before is long only within a phrase: at a
                # phrase start it begins a word of its own (ガ　アラタマッタ).
                if not consonant and v == last_vowel and mora_no > 1:
                    out += "ー"
                else:
                    out += mora_kana(consonant, v)
                if ph.isupper():
                    out += "％"
                last_vowel = v
            if ph in ("N", "cl"):
                last_vowel = ""
            if accent > 0 and mora_no == accent:
                out += "’"
            consonant = ""
        else:
            consonant = ph
            last_vowel = ""
    return out + "。"


def normalise_reading(text):
    text = re.sub(r"[^ァ-ヴー]", "", text)
    return text.replace("ヲ", "オ").replace("ヅ", "ズ").replace("ヂ", "ジ")


def load_sentences(args):
    if args.sentences:
        with open(args.sentences, encoding="utf-8") as f:
            lines = [l.strip() for l in f if l.strip()]
    else:
        path = os.path.join(ROOT, "..", "shared", "eval", "rohan4600",
                            "Rohan4600_transcript_utf8.txt")
        if not os.path.exists(path):
            sys.exit(f"eval-voice: {path} is missing; give --sentences FILE")
        with open(path, encoding="utf-8") as f:
            lines = [l.strip() for l in f if l.strip()][:args.rohan]
    out = []
    for line in lines:
        m = re.match(r"^[A-Za-z0-9_]+:(.*),[^,]*$", line)
        text = m.group(1) if m else line
        out.append(re.sub(r"\([^)]*\)", "", text))
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--sentences")
    p.add_argument("--rohan", type=int, default=20)
    p.add_argument("--out", default=os.path.join(ROOT, "out", "eval-voice"))
    p.add_argument("--kvxsay", default=os.path.join(ROOT, "build", "tools", "kvxsay"))
    p.add_argument("--source-readings", action="store_true",
                   help="speak Open JTalk's own reading and accents (its phonetic string) instead "
                        "of the engine's analysis of the text: measures the voice alone")
    p.add_argument("--htsvoice", default=os.path.join(ROOT, "data", "voices", "mei_normal.htsvoice"))
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)
    sentences = load_sentences(args)
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for n, text in enumerate(sentences, 1):
            base = os.path.join(args.out, f"{n:02d}")
            txt = os.path.join(tmp, "in.txt")
            with open(txt, "w", encoding="utf-8") as f:
                f.write(text + "\n")
            src48 = os.path.join(tmp, "src48.wav")
            trace = os.path.join(tmp, "trace.txt")
            subprocess.run(["open_jtalk", "-x", OJT_DIC, "-m", args.htsvoice, "-ow", src48,
                            "-ot", trace, txt], check=True, stdout=subprocess.DEVNULL)
            to_16k(src48, base + "-source.wav")
            reading = source_reading(trace)
            if args.source_readings:
                phonetic_in = phonetic_from_labels(trace)
                command = [args.kvxsay, "--out", base + "-engine.wav", "--phonetic", phonetic_in]
            else:
                command = [args.kvxsay, "--out", base + "-engine.wav", text]
            engine = subprocess.run(command, capture_output=True, text=True)
            if engine.returncode != 0 or not os.path.exists(base + "-engine.wav"):
                rows.append((n, text, None, engine.stderr.strip() or engine.stdout.strip()))
                continue
            phonetic = ""
            for line in engine.stdout.splitlines():
                if line.startswith("phonetic: "):
                    phonetic = line[len("phonetic: "):]
            a = read_wav(base + "-engine.wav")
            b = read_wav(base + "-source.wav")
            if len(a) < FRAME * 2:
                rows.append((n, text, None, "the engine produced no speech"))
                continue
            ca, ea = cepstra(a)
            cb, eb = cepstra(b)
            sa, sb = speech_span(ea), speech_span(eb)
            fa, fb = f0_track(a), f0_track(b)
            path = dtw(ca[sa[0]:sa[1] + 1, 1:], cb[sb[0]:sb[1] + 1, 1:])
            diffs = [ca[sa[0] + i, 1:] - cb[sb[0] + j, 1:] for i, j in path]
            mcd = float(np.mean([(10 / math.log(10)) * math.sqrt(2 * np.dot(d, d)) for d in diffs]))
            pairs = [(fa[sa[0] + i], fb[sb[0] + j]) for i, j in path
                     if sa[0] + i < len(fa) and sb[0] + j < len(fb)]
            voiced = np.array([(x, y) for x, y in pairs if x > 0 and y > 0])
            if len(voiced) > 2:
                rmse = float(np.sqrt(np.mean((voiced[:, 0] - voiced[:, 1]) ** 2)))
                corr = float(np.corrcoef(voiced[:, 0], voiced[:, 1])[0, 1])
            else:
                rmse, corr = float("nan"), float("nan")
            morae = count_morae(reading)
            rate_a = morae / ((sa[1] - sa[0] + 1) * HOP / RATE)
            rate_b = morae / ((sb[1] - sb[0] + 1) * HOP / RATE)
            agree = args.source_readings or normalise_reading(phonetic) == normalise_reading(reading)
            rows.append((n, text, (mcd, rmse, corr, rate_a, rate_b, agree, clicks(a, fa),
                                   clicks(b, fb)), ""))
            gap = os.path.join(tmp, "gap.wav")
            subprocess.run(["sox", "-n", "-r", str(RATE), "-b", "16", "-c", "1", gap, "trim", "0", "0.3"],
                           check=True)
            pair = os.path.join(tmp, "pair.wav")
            subprocess.run(["sox", base + "-engine.wav", gap, base + "-source.wav", pair], check=True)
            subprocess.run(["sox", pair, "-n", "spectrogram", "-x", "1200", "-y", "257", "-t",
                            f"sentence {n:02d}: engine (left) | source (right)", "-o", base + ".png"], check=True)

    print(f"{'#':>3} {'MCD dB':>7} {'F0 RMSE':>8} {'F0 corr':>8} {'engine':>7} {'source':>7} "
          f"{'clicks/s':>9} agree  sentence   (rates in morae/s; clicks engine/source)")
    done = [r for r in rows if r[2]]
    for n, text, m, why in rows:
        if m is None:
            print(f"{n:>3} {'-':>7} {'-':>8} {'-':>8} {'-':>7} {'-':>7} {'-':>9} {'-':5}  {text}  [{why[:60]}]")
            continue
        mcd, rmse, corr, ra, rb, agree, ka, kb = m
        print(f"{n:>3} {mcd:7.2f} {rmse:8.1f} {corr:8.3f} {ra:7.2f} {rb:7.2f} {ka:4.1f}/{kb:<4.1f} "
              f"{'yes' if agree else 'no':5}  {text}")
    if done:
        def mean(k, rows_):
            vals = [r[2][k] for r in rows_ if not math.isnan(r[2][k])]
            return sum(vals) / len(vals) if vals else float("nan")
        agreeing = [r for r in done if r[2][5]]
        print(f"mean over {len(done)}: MCD {mean(0, done):.2f} dB, F0 RMSE {mean(1, done):.1f} Hz, "
              f"F0 corr {mean(2, done):.3f} (readings agree in {len(agreeing)}: "
              f"{mean(2, agreeing):.3f}), rate {mean(3, done):.2f} vs {mean(4, done):.2f} morae/s "
              f"({100 * (mean(3, done) / mean(4, done) - 1):+.1f} %), clicks {mean(6, done):.1f}/s "
              f"vs {mean(7, done):.1f}/s in voiced speech")
    print(f"spectrograms and WAVs in {args.out}")
    return 0 if done else 1


if __name__ == "__main__":
    sys.exit(main())
