"""Maps NAIST-JDIC entries onto the engine's word model: part-of-speech codes, stems and
endings, readings, accents, F values and connection classes.

Shared by the converter (which writes the dictionary source) and the table generator (which
writes the library's tables); both read the same rules from data/ so that their codes agree.
"""
import os
import re
import struct
from collections import defaultdict

# Morae of the reading-code table; a reading must split into these (longest first).
MORAE = (
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポッー＿"
)
MORAE2 = [
    "キャ", "キュ", "キェ", "キョ", "シャ", "シュ", "シェ", "ショ", "チャ", "チュ", "チェ", "チョ",
    "ニャ", "ニュ", "ニェ", "ニョ", "ヒャ", "ヒュ", "ヒェ", "ヒョ", "ミャ", "ミュ", "ミェ", "ミョ",
    "リャ", "リュ", "リェ", "リョ", "ギャ", "ギュ", "ギェ", "ギョ", "ジャ", "ジュ", "ジェ", "ジョ",
    "ヂャ", "ヂュ", "ヂェ", "ヂョ", "ビャ", "ビュ", "ビェ", "ビョ", "ピャ", "ピュ", "ピェ", "ピョ",
    "ツァ", "ツィ", "ツェ", "ツォ", "ティ", "トゥ", "ファ", "フィ", "フェ", "フォ", "フュ", "ウィ",
    "ウェ", "ウォ", "ディ", "ドゥ", "デュ", "イェ",
]
MORAE1 = set(MORAE) | set("ァィゥェォャュョヴ")
DEVOICE = "’"

SHORT_KANA_NAME = 3  # proper nouns of at most this many hiragana are left out
KANJI_NUMERALS = set("〇一二三四五六七八九十百千万億兆")
# Counters that follow numbers in everyday text (a name spelled as a number and one of these
# is left out).
NUMBER_COUNTERS = set("歳才人日月年時分秒本回個枚円階台冊匹杯度番号")
COST_CEILING = 26500  # F = ceiling - word cost keeps F positive for every NAIST-JDIC cost


def kata(s):
    return "".join(chr(ord(c) + 0x60) if "ぁ" <= c <= "ゖ" else c for c in s)


def morae(reading):
    """Splits a katakana reading into morae of the table (a devoicing mark stays attached to
    its mora); returns None when some character has no mora."""
    out = []
    i = 0
    while i < len(reading):
        two = reading[i:i + 2]
        if two in MORAE2:
            out.append(two)
            i += 2
        elif reading[i] in MORAE1:
            out.append(reading[i])
            i += 1
        elif reading[i] == DEVOICE and out and not out[-1].endswith(DEVOICE):
            out[-1] += DEVOICE
            i += 1
        else:
            return None
        # fold "ー" etc. nothing special
    return out


def mora_count(reading):
    m = morae(reading)
    return len(m) if m is not None else 0


def is_katakana(s):
    return bool(s) and all("ァ" <= c <= "ヺ" or c == "ー" for c in s)


def cp932_ok(s):
    try:
        s.encode("cp932")
        return True
    except UnicodeEncodeError:
        return False


def to_full_width(s):
    out = []
    for c in s:
        o = ord(c)
        if 0x21 <= o <= 0x7E:
            out.append(chr(o + 0xFEE0))
        elif o == 0x20:
            out.append("\u3000")
        else:
            out.append(c)
    return "".join(out)


class Rules:
    """The readable mapping rules of data/."""

    def __init__(self, data_dir):
        self.pos_rows = []
        self._pos_cache = {}
        for line in self._lines(os.path.join(data_dir, "pos-codes.tsv")):
            f = line.split("\t")
            if len(f) != 6:
                raise ValueError("pos-codes.tsv: bad row: " + line)
            self.pos_rows.append(f)
        self.stems = []
        self.endings = []
        for line in self._lines(os.path.join(data_dir, "conjugations.tsv")):
            f = line.split("\t")
            if f[0] == "stem" and len(f) == 7:
                self.stems.append((f[1], f[2], f[3], int(f[4]), f[5], f[6]))
            elif f[0] == "ending" and len(f) == 6:
                self.endings.append((f[1], f[2], f[3], f[4], int(f[5])))
            else:
                raise ValueError("conjugations.tsv: bad row: " + line)

    @staticmethod
    def _lines(path):
        with open(path, encoding="utf-8") as fh:
            for line in fh:
                line = line.rstrip("\n")
                if line and not line.startswith("#"):
                    yield line

    def pos_code(self, feats, surface):
        key = tuple(feats[:4])
        rows = self._pos_cache.get(key)
        if rows is None:
            rows = [(surf, code) for p1, p2, p3, p4, surf, code in self.pos_rows
                    if all(a == "*" or a == b for a, b in zip((p1, p2, p3, p4), key))]
            self._pos_cache[key] = rows
        for surf, code in rows:
            if surf == "*" or surf == surface:
                return code
        return None

    def stem_rule(self, feats):
        for ctype, p1, p2, code, base_end, family in self.stems:
            if feats[4].startswith(ctype) and p1 == feats[0] and (p2 == "*" or p2 == feats[1]):
                return code, base_end, family
        return None

    GODAN_BASE = {"godan-w": 400, "godan-k": 408, "godan-g": 416, "godan-s": 424,
                  "godan-t": 431, "godan-n": 439, "godan-b": 447, "godan-m": 455,
                  "godan-r": 463}

    def ending_code(self, family, cform, ending):
        """(code or 'stem', form byte) for an ending of a family, or None."""
        best = None
        for fam, cf, surf, code, a in self.endings:
            if cf != cform or (surf not in ("*", "-") and surf != ending):
                continue
            if surf == "-" and ending != "":
                continue
            if fam == family:
                exact = True
            elif fam.endswith("*") and family.startswith(fam[:-1]):
                exact = False
            else:
                continue
            if best is None or (exact and not best[2]):
                best = (code, a, exact)
        if best is None:
            return None
        code, a, _ = best
        if code == "stem":
            return "stem", a
        if code.startswith("+"):
            return self.GODAN_BASE[family] + int(code[1:]), a
        return int(code), a


class Entry:
    __slots__ = ("surface", "lid", "rid", "cost", "feats", "line")

    def __init__(self, surface, lid, rid, cost, feats, line):
        self.surface, self.lid, self.rid, self.cost, self.feats, self.line = (
            surface, lid, rid, cost, feats, line)


def read_dump(path):
    """Reads kvxjdicdump output; a malformed line stops with FILE:LINE."""
    entries = []
    with open(path, encoding="utf-8") as fh:
        for n, line in enumerate(fh, 1):
            if line.startswith("#"):
                continue
            f = line.rstrip("\n").split("\t")
            try:
                if len(f) != 5:
                    raise ValueError("expected 5 TAB-separated fields")
                feats = f[4].split(",")
                if len(feats) < 11:
                    raise ValueError("feature has fewer than 11 fields")
                entries.append(Entry(f[0], int(f[1]), int(f[2]), int(f[3]), feats, n))
            except ValueError as e:
                raise SystemExit("%s:%d: %s" % (path, n, e))
    if not entries:
        raise SystemExit("%s: no entries" % path)
    return entries


def read_matrix(path):
    with open(path, "rb") as fh:
        data = fh.read()
    if len(data) < 4:
        raise SystemExit("%s: too short for a matrix header" % path)
    lsize, rsize = struct.unpack_from("<HH", data)
    if len(data) != 4 + 2 * lsize * rsize:
        raise SystemExit("%s: size %d does not match %d x %d" % (path, len(data), lsize, rsize))
    costs = struct.unpack_from("<%dh" % (lsize * rsize), data, 4)
    # cost(right id of the preceding word, left id of the following word)
    return lsize, rsize, costs


def accent_of(field):
    m = re.match(r"^(-?\d+)/(\d+)", field)
    return int(m.group(1)) if m else None


CHAIN_F = {"F1": 1, "F2": 3, "F3": 4, "F4": 5, "F5": 7}
C_RULE = {"C1": (0, 0), "C2": (5, 1), "C3": (5, 0), "C4": (7, 0), "C5": (1, 0)}


def accent_nibbles(chain):
    """(A1, A2, F0, V0, F1, V1, F2, V2) from an Open JTalk chain rule."""
    n = [0] * 8
    if chain in C_RULE:
        n[2], n[3] = C_RULE[chain]
        return tuple(n)
    if chain in ("P1", "P2"):
        # A prefix: the word after it keeps its own accent. After a P2 prefix a flat word
        # takes the nucleus on its first mora (新提案 シンテ’ーアン), which V0 = 1 records;
        # after a P1 prefix it stays flat (お時間 オジカン).
        n[1] = 2
        n[3] = 1 if chain == "P2" else 0
        return tuple(n)
    for part in chain.split("/"):
        m = re.match(r"^(名詞|動詞|形容詞|助詞|特殊助動詞)%(F\d)(?:@(-?\d+))?$", part)
        if not m:
            continue
        ctx, f, v = m.group(1), CHAIN_F.get(m.group(2), 0), int(m.group(3) or 0)
        # A value nibble holds 0..13; 15 stands for -1 and 14 for -2 (た after an adjective
        # puts the nucleus two morae back: タノシ’カッタ).
        v = 16 + max(v, -2) if v < 0 else min(v, 13)
        if ctx in ("名詞", "助詞"):
            n[2], n[3] = f, v
        elif ctx in ("動詞", "特殊助動詞"):
            n[4], n[5] = f, v
        else:
            n[6], n[7] = f, v
    return tuple(n)


class Piece:
    """One word of the engine's dictionary made from an entry (a whole word, a stem or an
    ending). lid/rid are the MeCab contexts of its left and right edges (None where the edge
    only glues to a stem or an ending)."""
    __slots__ = ("surface", "reading", "accent", "code", "nibbles", "cost", "lid", "rid",
                 "fallback", "family", "role", "line", "flags")

    def __init__(self, **kw):
        for k in self.__slots__:
            setattr(self, k, kw.get(k))


# Verbs spelled in hiragana that lean on the particle before them (と|いう reads as one phrase
# with what it quotes): their words take accent attribute A1 = 4, which joins them to a
# preceding と and keeps pauses away from them. Keyed by part of speech and base form.
LIGHT_A1 = 4
LIGHT_VERBS = {("動詞", "いう")}

# Verbs that serve as subsidiary verbs after the te-form (読んでください, 書いてしまう).
# Their words take A1 = 4 too, which lets a flat te-form and the verb read as one phrase
# (ヨンデクダサ’イ) even where the analysis took the independent verb of the same spelling.
# Only kana spellings (and 下さい, spelled like its base form) count: written in kanji these
# verbs mostly stand on their own (行く, 来る, 見る).
SUBSIDIARY_VERBS = {"くださる", "下さる", "くれる", "しまう", "もらう", "いただく", "あげる",
                    "みる", "おく", "いく", "くる", "いる"}

# Compound rules of noun suffixes where the source's differ from Tokyo speech: a word in -者
# is accented on the last mora of what precedes (ドクサ’イシャ, ニューインカ’ンジャ), a word in
# -的 is flat (コーカテキ, カガクテキ), and さん and ちゃん, whose rule the source leaves
# malformed, keep the name's accent as くん and さま do (サワダサン, ス’ミスサン). So are the
# compounds in -家, -法, -代, -船, -用 and -品 (ヒョーロンカ, チリョーホー, デンキダイ, カモツセン,
# ギョームヨー, ショクリョーヒン), while -力 and -額 put the nucleus on the last mora of what
# precedes (ソーゾ’ーリョク, ゴーケ’ーガク) and so do the vehicles in -車 (カモツ’シャ,
# キューキュ’ーシャ), the festivals in -祭 and the roles in -役 are
# flat (ガクエンサイ, ブンカサイ, チューカイヤク, ソーダンヤク), and -たち keeps an accented
# word's nucleus and accents a flat one on its last mora (セ’ートタチ, コドモ’タチ). Keyed by
# surface and pronunciation.
SUFFIX_CHAIN = {("者", "シャ"): "C3", ("者", "ジャ"): "C3", ("的", "テキ"): "C4",
                ("さん", "サン"): "C5", ("ちゃん", "チャン"): "C5",
                ("家", "カ"): "C4", ("法", "ホー"): "C4", ("代", "ダイ"): "C4",
                ("船", "セン"): "C4", ("用", "ヨー"): "C4", ("品", "ヒン"): "C4",
                ("力", "リョク"): "C3", ("額", "ガク"): "C3",
                ("祭", "サイ"): "C4", ("役", "ヤク"): "C4", ("車", "シャ"): "C3",
                ("たち", "タチ"): "名詞%F2@0", ("達", "タチ"): "名詞%F2@0"}

# Combination type and value after a noun (F0, V0) for particles whose chain rules name no
# noun context: の after a noun accented on its last mora makes the phrase flat (橋’ + の ->
# ハシノ) and keeps any other accent. Keyed by part of speech, its subtype and base form.
NOUN_CONTEXT = {("助詞", "連体化", "の"): (2, 0), ("助詞", "格助詞", "の"): (2, 0)}

# Combination type and value after a noun (F0, V0) for the past form of the copula だ, whose
# chain rule keeps a flat noun flat: after a flat word its own nucleus sounds (ムダダ’ッタ),
# after an accented one the earlier nucleus stays (テ’ンキダッタ), as Tokyo speech says it.
# Keyed by part of speech, conjugation type and form.
COPULA_CONTEXT = {("助動詞", "特殊・ダ", "連用タ接続"): (3, 1)}


# Combination type and value after a verb or an auxiliary (F1, V1) where the source's chain
# rule would flatten the phrase: the auxiliary ある of である keeps its own nucleus after a flat
# word (重要である ジューヨーデア’ル, 学生であった ガクセーデア’ッタ) and yields to an earlier
# one (雨である ア’メデアル), as Tokyo speech says it. Keyed by part of speech and base form.
PREDICATE_CONTEXT = {("助動詞", "ある"): (3, 1)}

# Combination type and value after a verb and after an adjective for the noun とき, which joins
# the clause it ends: after a flat predicate its first mora carries the nucleus (死んだとき
# シンダト’キ, 運転するとき ウンテンスルト’キ), after an accented one the predicate keeps its own (ミ’タトキ).
# Keyed by surface and pronunciation.
CLAUSE_NOUN_CONTEXT = {("とき", "トキ"): (3, 1), ("時", "トキ"): (3, 1)}


# Nouns whose nucleus in the source is one Tokyo speakers use less than another they also use:
# 人 ヒト’ (ヒト’ガ), とき and 時 トキ’, 心 ココロ’, ところ and 所 トコロ’, 映画 エ’ーガ. Keyed by
# surface and pronunciation; applies to the plain and dependent nouns, not to suffixes.
NOUN_ACCENT = {("人", "ヒト"): 2, ("とき", "トキ"): 2, ("時", "トキ"): 2, ("心", "ココロ"): 3,
               ("ところ", "トコロ"): 3, ("所", "トコロ"): 3, ("映画", "エーガ"): 1}


ZURU_VERBS = "サ変・−ズル"


def base_accents(entries):
    """Nucleus of every verb and adjective in its terminal form (基本形), by part of speech,
    conjugation type, base form and the terminal form's reading."""
    out = {}
    for e in entries:
        f = e.feats
        if len(f) > 9 and f[0] in ("動詞", "形容詞") and f[5] == "基本形":
            acc = accent_of(f[9])
            reading = f[8].replace(DEVOICE, "")
            if acc == 0 and f[4] == ZURU_VERBS and mora_count(reading):
                # The verbs in -ずる are accented on ズ in Tokyo speech (生ずる ショーズ’ル,
                # 禁ずる キンズ’ル), where the source leaves most of them flat.
                acc = mora_count(reading) - 1
            if acc is not None:
                out.setdefault((f[0], f[4], f[6], reading), acc)
    return out


def split_entry(rules, e, problems, bases=None):
    """Turns one entry into pieces. Unmappable entries are recorded in problems."""
    feats = e.feats
    surface = to_full_width(e.surface)
    pron = feats[8] if len(feats) > 8 else "*"
    acc = accent_of(feats[9]) if len(feats) > 9 else None
    if len(feats) > 8 and feats[0] == "名詞" and feats[1] in ("一般", "非自立", "副詞可能"):
        acc = NOUN_ACCENT.get((e.surface, feats[8]), acc)
    chain = feats[10] if len(feats) > 10 else "*"
    if len(feats) > 8 and (feats[0], feats[1]) == ("名詞", "接尾"):
        chain = SUFFIX_CHAIN.get((e.surface, feats[8]), chain)
    nib = accent_nibbles(chain)
    if len(feats) > 6 and (feats[0], feats[6]) in LIGHT_VERBS and _hiragana(e.surface):
        nib = (LIGHT_A1,) + nib[1:]
    if (len(feats) > 6 and feats[0] == "動詞" and feats[6] in SUBSIDIARY_VERBS and
            (_hiragana(e.surface) or
             (not _hiragana(feats[6]) and e.surface[:1] == feats[6][:1]))):
        nib = (LIGHT_A1,) + nib[1:]
    noun = NOUN_CONTEXT.get((feats[0], feats[1], feats[6])) if len(feats) > 6 else None
    if noun is not None and nib[2] == 0:
        nib = nib[:2] + noun + nib[4:]
    copula = COPULA_CONTEXT.get((feats[0], feats[4], feats[5])) if len(feats) > 5 else None
    if copula is not None:
        nib = nib[:2] + copula + nib[4:]
    predicate = PREDICATE_CONTEXT.get((feats[0], feats[6])) if len(feats) > 6 else None
    if predicate is not None:
        nib = nib[:4] + predicate + nib[6:]
    clause = CLAUSE_NOUN_CONTEXT.get((e.surface, pron)) if feats[0] == "名詞" else None
    if clause is not None:
        nib = nib[:4] + clause + clause
    reading = pron
    if is_katakana(e.surface) and morae(e.surface) is not None:
        # A word spelled in katakana reads as it is spelled; the source's pronunciation
        # field simplifies some spellings (ヴァ -> バ, ツァ -> ツア) that the engine can say.
        reading = e.surface
    if feats[0] == "記号" and (reading == "*" or morae(reading) is None):
        # Punctuation and other symbols are words without a reading: the phrasing rules read
        # them by their part of speech (a sentence end, a comma, a bracket).
        reading = ""
    if reading == "*" or morae(reading) is None:
        problems.append((e.line, e.surface, "reading %r has no reading codes" % pron))
        return []
    if not cp932_ok(surface):
        problems.append((e.line, e.surface, "surface outside Shift_JIS"))
        return []
    if len(surface) > 31:
        problems.append((e.line, e.surface, "surface longer than 31 characters"))
        return []
    if (feats[0] == "名詞" and feats[1] == "固有名詞" and len(e.surface) <= SHORT_KANA_NAME and
            all("ぁ" <= c <= "ゖ" or c == "ー" for c in e.surface)):
        # Without word costs a short name in hiragana (ことは, あいだ, あきた) would swallow the
        # particles and endings it is spelled like; running text spells such names in kanji.
        problems.append((e.line, e.surface, "short hiragana proper noun left out"))
        return []
    if (feats[0] == "名詞" and feats[1] == "固有名詞" and len(e.surface) >= 2 and
            all(c in KANJI_NUMERALS for c in e.surface[:-1]) and
            (e.surface[-1] in KANJI_NUMERALS or e.surface[-1] in NUMBER_COUNTERS)):
        # A name spelled as a number (十三 ジューザ, 九十九) or a number and a counter (三歳
        # ミトセ, 五月 サツキ) would take the place of the number in running text, where the
        # number rules read it.
        problems.append((e.line, e.surface, "proper noun spelled as a number left out"))
        return []
    base = dict(accent=acc, nibbles=nib, cost=e.cost, fallback=False, line=e.line)
    if feats[0] in ("動詞", "形容詞") and feats[4] != "不変化型":
        rule = rules.stem_rule(feats)
        if rule is None:
            problems.append((e.line, e.surface, "conjugation type %s not mapped" % feats[4]))
            return []
        stem_code, base_end, family = rule
        if stem_code == 0:  # する and 来る: whole forms with their own codes
            ec = rules.ending_code(family, feats[5], e.surface if family == "suru" else "")
            if ec is None:
                problems.append((e.line, e.surface, "form %s of %s not mapped" % (feats[5], feats[4])))
                return []
            return [Piece(surface=surface, reading=reading, code=ec[0], lid=e.lid, rid=e.rid,
                          family=family, role="word", **base)]
        lemma = feats[6]
        if not lemma.endswith(base_end) or len(lemma) == len(base_end):
            problems.append((e.line, e.surface, "base form %s does not end in %s" % (lemma, base_end)))
            return []
        stem = lemma[: len(lemma) - len(base_end)]
        if not e.surface.startswith(stem):
            problems.append((e.line, e.surface, "form does not start with the stem " + stem))
            return []
        ending = e.surface[len(stem):]
        ec = rules.ending_code(family, feats[5], ending)
        if ec is None:
            problems.append((e.line, e.surface, "form %s/%s not mapped" % (feats[4], feats[5])))
            return []
        end_read = kata(ending)
        plain = reading.replace(DEVOICE, "")
        if not plain.endswith(end_read):
            problems.append((e.line, e.surface, "reading %s does not end in %s" % (pron, end_read)))
            return []
        stem_read = plain[: len(plain) - len(end_read)]
        if not stem_read:
            problems.append((e.line, e.surface, "empty stem reading"))
            return []
        # Every form's stem carries the terminal form's nucleus: the accent rules shift it
        # for the form that follows (若’い, 若く -> ワ’カク), where the source writes each
        # form's own nucleus, which would leave the stems of one word with competing accents.
        terminal = (bases or {}).get((feats[0], feats[4], lemma, stem_read + kata(base_end)), acc)
        stem_acc = None if terminal is None else min(terminal, mora_count(stem_read))
        if terminal is not None and stem_code in (116, 117):
            # A サ変 stem keeps a nucleus that lies in する (対する タイス’ル): the accent rules
            # place it on する's first mora before the forms that carry it.
            stem_acc = terminal
        sbase = dict(base, accent=stem_acc)
        pieces = []
        if ec[0] == "stem":
            pieces.append(Piece(surface=to_full_width(stem), reading=stem_read, code=stem_code,
                                lid=e.lid, rid=e.rid, family=family, role="stem-word", **sbase))
        else:
            pieces.append(Piece(surface=to_full_width(stem), reading=stem_read, code=stem_code,
                                lid=e.lid, rid=None, family=family, role="stem", **sbase))
            pieces.append(Piece(surface=to_full_width(ending), reading=end_read, code=ec[0],
                                accent=0, nibbles=(0,) * 8, cost=e.cost, lid=None, rid=e.rid,
                                fallback=False, family=family, role="ending", line=e.line))
        return pieces
    code = rules.pos_code(feats, surface)
    if code is None:
        problems.append((e.line, e.surface, "part of speech %s not mapped" % ",".join(feats[:4])))
        return []
    if code == "fallback":
        return [Piece(surface=surface, reading=reading, code=1, lid=e.lid, rid=e.rid,
                      family=None, role="fallback", **dict(base, fallback=True))]
    if code in ("particle", "auxiliary"):
        return [Piece(surface=surface, reading=reading, code=code, lid=e.lid, rid=e.rid,
                      family=code, role="word", **base)]
    if "|" in code:
        # Word-cost buckets: resolved once every cost of the rule is known (assign_buckets).
        return [Piece(surface=surface, reading=reading, code=code, lid=e.lid, rid=e.rid,
                      family=None, role="word", **base)]
    return [Piece(surface=surface, reading=reading, code=int(code), lid=e.lid, rid=e.rid,
                  family=None, role="word", **base)]


def assign_buckets(pieces):
    """Words of a rule with several codes ("1|11|136") get the codes by word cost, in equal
    shares from the likeliest (lowest cost) to the rarest, so that the connection matrix can
    weigh rare words as the source's word costs do."""
    groups = {}
    for p in pieces:
        if isinstance(p.code, str) and "|" in p.code:
            groups.setdefault(p.code, []).append(p)
    for rule, ps in groups.items():
        codes = [int(c) for c in rule.split("|")]
        costs = sorted(p.cost for p in ps)
        cuts = [costs[len(costs) * (i + 1) // len(codes) - 1] for i in range(len(codes) - 1)]
        for p in ps:
            i = 0
            while i < len(cuts) and p.cost > cuts[i]:
                i += 1
            p.code = codes[i]


# Codes whose words only glue onto a stem (left edge) and stems that never end a word.
def is_ending_family_code(code):
    return (400 <= code <= 472 or 480 <= code <= 485 or 490 <= code <= 503 or
            118 <= code <= 125)


# ---------------------------------------------------------------- particle swallowers

PARTICLE_KANA = "はへを"  # particles that are read otherwise than spelled (ワ, エ, オ)
SWALLOWER_POS = ("名詞", "副詞")
SWALLOWER_BEAM = 6
SWALLOWER_JOIN_POS = ("名詞", "動詞")
PARTICLE_START = "がにをとものではへや"


def _hiragana(s):
    return all("ぁ" <= c <= "ゖ" or c == "ー" for c in s)


_VOWEL_OF = {ch: v for row, v in (
    ("アカサタナハマヤラワガザダバパァャヮ", "ア"), ("イキシチニヒミリギジヂビピィ", "イ"),
    ("ウクスツヌフムユルグズヅブプゥュヴ", "ウ"), ("エケセテネヘメレゲゼデベペェ", "エ"),
    ("オコソトノホモヨロゴゾドボポォョヲ", "オ")) for ch in row}


def _plain_reading(s):
    """A reading with long vowels spelled out, as a listener hears it: ー after o is ウ, and
    so on; ヲ and オ, ヅ and ズ are the same sound."""
    vowel = _VOWEL_OF
    out = []
    for ch in s.replace("ヲ", "オ").replace("ヅ", "ズ").replace("ヂ", "ジ").replace(DEVOICE, ""):
        prev = out[-1] if out else ""
        if ch == "ー":
            ch = vowel.get(prev, "")
        elif ch == "ウ" and vowel.get(prev) == "オ":
            ch = "オ"
        elif ch == "イ" and vowel.get(prev) == "エ":
            ch = "エ"
        if ch:
            out.append(ch)
    return "".join(out)


def particle_stems(pieces):
    """Lines of verbs whose stem is spelled as a particle that reads otherwise (は as in はく,
    はう; へ as in へる). With its one-kana endings such a stem spells the particle and the
    verb after it (は|いる, は|いけない as はい|る, はい|けない), and a stem and its ending
    cost the path one connection less than the particle and that verb: the particle would
    never be read. A verb of this kind spelled in hiragana (靴を|はいて) reads as the particle
    instead, which running text avoids by spelling it in kanji."""
    return {p.line for p in pieces if p.role in ("stem", "stem-word") and
            p.surface in PARTICLE_KANA}


# Nouns spelled in kana and one final kanji below this frequency (a source cost at or above it)
# are the source's mixed spellings of rare compounds (相思 as そう思, 理解 as り解).
MIXED_SPELLING_MIN_COST = 7000
# Words of two kana or more that stand before a verb in running text: adverbs, determiners,
# conjunctions and (with 名詞,代名詞) pronouns. Prefixes such as お stay out: お節 and お経 are
# common spellings.
LEADING_WORD_CLASSES = ("副詞", "連体詞", "接続詞")


def mixed_spelling_stem_swallowers(entries, pieces):
    """Lines of rare nouns spelled as a word that may stand before a verb (an adverb, a
    determiner, a pronoun ...) in hiragana and one final kanji that is the stem of a verb
    (そう思 ソーシ, ほう助 ホージョ) where the kanji reads otherwise than the verb. The engine
    reads a verb as its stem and an ending, so the kanji alone is a word: such a noun would
    take the kana before a verb together with the verb's stem (そう|思って as そう思|って
    ソーシッテ). Running text spells these rare compounds in kanji; the common mixed spellings
    (ひと言, ばく大) stay."""
    stems = defaultdict(set)
    for p in pieces:
        if p.role in ("stem", "stem-word") and p.family not in (None, "adjective") and \
                len(p.surface) == 1:
            stems[p.surface].add(p.reading)
    leading = {e.surface for e in entries if e.feats[0] in LEADING_WORD_CLASSES or
               (e.feats[0], e.feats[1]) == ("名詞", "代名詞")}
    out = set()
    for e in entries:
        s = e.surface
        if (e.feats[0] == "名詞" and e.cost >= MIXED_SPELLING_MIN_COST and len(s) >= 3 and
                "一" <= s[-1] <= "鿿" and s[-1] in stems and s[:-1] in leading and
                all("ぁ" <= c <= "ゖ" for c in s[:-1])):
            reading = e.feats[7] if len(e.feats) > 7 else ""
            head = kata(s[:-1])
            if reading.startswith(head) and reading[len(head):] not in stems[s[-1]]:
                # the kanji reads otherwise than the verb's stem: swallowing it changes
                # the reading (ごろ寝 ゴロネ reads 寝 as the verb does and stays)
                out.add(e.line)
    return out


# Particles a noun's subject or topic ends in before いる, いい, みる ...
SUBJECT_PARTICLES = "がはをも"
# A standalone noun at or below this source cost is common enough to stand before them.
COMMON_NOUN_MAX_COST = 7000
STANDALONE_NOUN_KINDS = ("一般", "代名詞", "副詞可能", "サ変接続", "形容動詞語幹")


def particle_stem_compounds(entries, pieces):
    """Lines of nouns spelled as a common noun, a particle and the one-kana stem of an ichidan
    verb, whose first part reads otherwise than that noun alone (人がい ジンガイ, 虫がい
    チューガイ, 口がい コーガイ). The engine reads いる and いい as a stem and an ending, so such
    a word takes the noun, its particle and the verb's stem together: 人がいる read ジンガイル,
    虫がいい チューガイイ. Running text spells these rare compounds in kanji (人外, 口蓋); those
    that read the noun as it reads alone (子がい, 手がみ) change nothing and stay."""
    stems = {p.surface for p in pieces if p.role == "stem-word" and p.family == "ichidan" and
             len(p.surface) == 1 and "ぁ" <= p.surface <= "ゖ"}
    alone = defaultdict(set)
    common = set()
    for e in entries:
        if e.feats[0] == "名詞" and e.feats[1] in STANDALONE_NOUN_KINDS and len(e.feats) > 8:
            alone[e.surface].add(e.feats[8])
            if e.cost <= COMMON_NOUN_MAX_COST:
                common.add(e.surface)
    out = set()
    for e in entries:
        s = e.surface
        if (e.feats[0] != "名詞" or e.feats[1] == "固有名詞" or len(s) < 3 or len(e.feats) <= 8 or
                s[-1] not in stems or s[-2] not in SUBJECT_PARTICLES or s[:-2] not in common or
                not all("一" <= c <= "鿿" or c == "々" for c in s[:-2])):
            continue
        tail = kata(s[-2:])
        reading = e.feats[8]
        if reading.endswith(tail) and reading[: len(reading) - len(tail)] not in alone[s[:-2]]:
            out.add(e.line)
    return out


TE_FORM_KANA = "てで"  # the conjunctive particle of the te-form, which subsidiary verbs follow


def te_form_stems(pieces):
    """Lines of godan verbs whose stem is spelled as the te-form's particle て or で (てく and
    でく for ていく, 照る in kana). A stem and its ending cost the path one connection less
    than the particle and the subsidiary verb after it, and endings are shared by every stem
    of a row, so such a stem also takes endings its own forms never have: 思っ|て|い|た was
    read 思っ|てい|た and 出|て|き|た 出|てき|た, hiding the te-form and the subsidiary verb
    from the phrasing and accent rules. The particle and the verb read the same."""
    return {p.line for p in pieces if p.role == "stem" and p.surface in TE_FORM_KANA and
            (p.family or "").startswith("godan")}


def _surface_index(entries, beam):
    """The entries by surface, and the same keeping only the `beam` cheapest of each surface."""
    by_surface = defaultdict(list)
    for e in entries:
        by_surface[e.surface].append(e)
    pruned = {k: sorted(v, key=lambda e: e.cost)[:beam] for k, v in by_surface.items()}
    return by_surface, pruned


def _cheapest(by_surface, surface, pos):
    """The cheapest entry of `surface` whose first features are `pos`; None when there is none."""
    return min((e for e in by_surface.get(surface, ()) if tuple(e.feats[:len(pos)]) == tuple(pos)),
               key=lambda e: e.cost, default=None)


def particle_swallowers(entries, matrix):
    """Lines of hiragana nouns and adverbs that would swallow a particle は, へ or を, and of
    hiragana nouns and verbs that begin with a particle.

    The engine's path scoring prefers fewer, longer words and has no word costs, so a rare
    noun spelled in hiragana such as はいい (廃位) wins over the particle and the word it is
    spelled like (今日|は|いい). Such an entry is left out when, after a noun, the source's
    own costs prefer splitting it into several words and the split reads differently: there
    the source reads the particle too."""
    lsize, _, costs = matrix
    _, pruned = _surface_index(entries, SWALLOWER_BEAM)
    context = _cheapest(pruned, "本", ("名詞", "一般"))
    if context is None:
        return set()
    ctx = context.rid

    lines = set()
    for e in entries:
        s = e.surface
        if not 2 <= len(s) <= 8 or not _hiragana(s):
            continue
        reads = e.feats[0] in SWALLOWER_POS and any(c in PARTICLE_KANA for c in s)
        # A hiragana noun or verb spelled from a particle on (にし, してい, になう) reads the
        # same as the particle and the words after it, but joins the particle to the words
        # after it and hides the phrase boundary before them.
        joins = e.feats[0] in SWALLOWER_JOIN_POS and s[0] in PARTICLE_START
        if not reads and not joins:
            continue
        ends = _split_ends(s, ctx, pruned, matrix, SWALLOWER_BEAM)
        split = min(ends.values()) if ends else None
        own = e.cost + costs[ctx + lsize * e.lid]
        if split is not None and split[0] < own and (
                joins or _plain_reading(split[1]) != _plain_reading(e.feats[8])):
            lines.add(e.line)
    return lines


def _split_ends(s, start, pruned, matrix, beam):
    """The cheapest paths through s of at least two words after a word whose right context is
    start, by the source's word and connection costs: {right context of the last word: (cost,
    reading)}. pruned maps a surface to its likeliest entries."""
    lsize, _, costs = matrix
    n = len(s)
    best = [dict() for _ in range(n + 1)]
    best[0][start] = (0, "")
    for i in range(n):
        if not best[i]:
            continue
        if len(best[i]) > beam:
            best[i] = dict(sorted(best[i].items(), key=lambda kv: kv[1][0])[:beam])
        for j in range(i + 1, n + 1):
            if i == 0 and j == n:
                continue
            for w in pruned.get(s[i:j], ()):
                for r, (c, reading) in best[i].items():
                    t = c + w.cost + costs[r + lsize * w.lid]
                    cur = best[j].get(w.rid)
                    if cur is None or t < cur[0]:
                        best[j][w.rid] = (t, reading + w.feats[8])
    return best[n]


# Parts of speech of the words that outranked_words() may leave out: words that do not
# inflect and are not function words (particles and auxiliaries keep fixed codes, and verbs
# and adjectives share their stems between forms).
OUTRANKED_POS = ("名詞", "副詞", "連体詞", "接頭詞", "接続詞", "感動詞")
OUTRANKED_MAX_LEN = 8
OUTRANKED_MARGIN = 0
# The words before a word whose contexts stand for its usual neighbours (with the unit
# start): a noun and the particles を, が and の.
OUTRANKED_NEIGHBOURS = (("本", ("名詞", "一般")), ("を", ("助詞", "格助詞")),
                        ("が", ("助詞", "格助詞")), ("の", ("助詞", "連体化")))


def outranked_words(entries, matrix, beam=SWALLOWER_BEAM, margin=None):
    """Lines of words that the source's own costs never choose over another reading of the
    same text: in every usual context (after the unit start, a noun or a particle) another
    word of the same spelling or a split into several words is cheaper up to the end of the
    text, and it reads differently. What follows is left open: a word that ends in a noun
    connects to the unit end or a particle more cheaply than one that ends in a particle, and
    would otherwise be kept for that alone (人が as a name before the unit end).

    The engine's path scoring has no word costs and few connection cost levels, so such a word
    wins by its length or by a connection that happens to be rounded in its favour: 私 as ワシ
    over ワタシ, 彼の as アノ over 彼|の, 人が as a name over 人|が. The source itself reads
    them the other way wherever they stand among these neighbours."""
    lsize, _, costs = matrix
    margin = OUTRANKED_MARGIN if margin is None else margin
    by_surface, pruned = _surface_index(entries, beam)
    neighbours = [_cheapest(by_surface, s, p) for s, p in OUTRANKED_NEIGHBOURS]
    if any(n is None for n in neighbours):
        return set()
    lefts = [0] + [n.rid for n in neighbours]

    lines = set()
    for s, words in by_surface.items():
        if len(s) > OUTRANKED_MAX_LEN:
            continue
        # Numerals and counters are read by the number rules, which pick the reading from
        # the number before them.
        # Suffixes are left alone too: which one follows depends on the kind of noun before
        # (あなた|方 ガタ, 東|方 ホー), which the neighbours here do not show.
        candidates = [e for e in words if e.feats[0] in OUTRANKED_POS and
                      e.feats[1] not in ("数", "接尾") and e.feats[2] != "助数詞"]
        if not candidates:
            continue
        alive = set(e.line for e in candidates)
        tail = len(s) > 1 and _hiragana(s[-1]) and not _hiragana(s[0])
        for left in lefts:
            # The source reads a numeral in a split by itself and leaves its sound changes to
            # the number rules (一|発 イチ|ハツ for 一発 イッパツ): such splits do not count.
            ends = (_split_ends(s, left, pruned, matrix, beam)
                    if len(s) > 1 and not any(c in KANJI_NUMERALS for c in s) else {})
            options = list(ends.values())
            own = {e.line: costs[left + lsize * e.lid] + e.cost for e in words}
            for e in candidates:
                if e.line not in alive:
                    continue
                rivals = options + [(own[w.line], w.feats[8]) for w in words if w.line != e.line]
                plain = _plain_reading(e.feats[8])
                better = [c for c, reading in rivals if c + margin < own[e.line] and (
                    tail or _plain_reading(reading) != plain)]
                best_any = min((c for c, _ in rivals), default=None)
                # Kept when it wins here, or when what beats it reads the same; a word that
                # ends in hiragana after other characters is not kept for its reading: it
                # joins a particle or ending to the word before (人が, 中に).
                if not better or best_any is None or min(better) > best_any:
                    alive.discard(e.line)
            if not alive:
                break
        lines |= alive
    return lines


# An ichidan verb's stem, and its ending る, which words before a noun end in.
ICHIDAN_CONTEXT = ("食べ", ("動詞", "自立", "*", "*", "一段", "連用形"))
ICHIDAN_ENDING_KANA = "る"


def ichidan_ending_swallowers(entries, matrix, beam=SWALLOWER_BEAM):
    """Lines of words spelled from an ichidan ending on (る人 ルニン) that the source's own
    costs never choose after an ichidan stem: there the ending joins the stem (食べる|人),
    and the engine, which splits the verb into stem and ending, would read 食べ|る人. The
    test reads the stem and the word together, as the source sees them."""
    lsize, _, costs = matrix
    by_surface, pruned = _surface_index(entries, beam)
    stem_surface, pos = ICHIDAN_CONTEXT
    stem = _cheapest(by_surface, stem_surface, pos)
    if stem is None:
        return set()
    lines = set()
    for s, words in by_surface.items():
        if not 2 <= len(s) <= OUTRANKED_MAX_LEN or s[0] not in ICHIDAN_ENDING_KANA:
            continue
        candidates = [e for e in words if e.feats[0] in ENDING_SWALLOWER_POS and
                      e.feats[1] not in ("数", "接尾") and e.feats[2] != "助数詞"]
        if not candidates:
            continue
        ends = _split_ends(stem_surface + s, 0, pruned, matrix, beam)
        best = min((c for c, _ in ends.values()), default=None)
        if best is None:
            continue
        before = costs[lsize * stem.lid] + stem.cost
        for e in candidates:
            if best < before + costs[stem.rid + lsize * e.lid] + e.cost:
                lines.add(e.line)
    return lines


# The words before a word that begins in hiragana whose contexts stand for where it may
# stand: the unit start, a noun, a サ変 noun, and the verb forms that endings, particles and
# auxiliaries follow (書い, 書き, 食べ).
ENDING_NEIGHBOURS = (("本", ("名詞", "一般")), ("勉強", ("名詞", "サ変接続")),
                     ("書い", ("動詞", "自立", "*", "*", "五段・カ行イ音便", "連用タ接続")),
                     ("書き", ("動詞", "自立", "*", "*", "五段・カ行イ音便", "連用形")),
                     ("食べ", ("動詞", "自立", "*", "*", "一段", "連用形")))
# A verb form that only endings and auxiliaries follow (書か|ない, 乗ら|ねば), counted for
# words spelled wholly in hiragana, which such endings spell (ばってい for 散らばっ|て|い|た,
# ねば for 乗ら|ね|ば). A word with a kanji in it (お腹, お守り) spells no ending, and after
# this form any word but an ending is dear, however it is split.
ENDING_ONLY_NEIGHBOUR = ("書か", ("動詞", "自立", "*", "*", "五段・カ行イ音便", "未然形"))
ENDING_SWALLOWER_POS = OUTRANKED_POS + ("動詞", "形容詞")


def ending_swallowers(entries, matrix, beam=SWALLOWER_BEAM):
    """Lines of words beginning in hiragana that the source's own costs, summed over the
    places where such a word may stand (the unit start, after a noun, a サ変 noun or a verb
    form), would rather split into several words.

    Endings, particles and auxiliaries are spelled in hiragana, and a rare word spelled like
    them joins them into one word: 触っ|てはい|けない for 触っ|て|は|いけ|ない, 勉強|してい|る,
    思っ|ていた. After a verb form the source splits such a word by a wide margin, after a
    noun it keeps it by a narrow one; a word that belongs where it stands (ため, こと, もの
    after a noun) keeps it by a wide margin there and stays."""
    lsize, _, costs = matrix
    by_surface, pruned = _surface_index(entries, beam)
    neighbours = [_cheapest(by_surface, s, p) for s, p in ENDING_NEIGHBOURS]
    if any(n is None for n in neighbours):
        return set()
    ending_only = _cheapest(by_surface, *ENDING_ONLY_NEIGHBOUR)
    lefts = [0] + [n.rid for n in neighbours]
    lines = set()
    for s, words in by_surface.items():
        if not 2 <= len(s) <= OUTRANKED_MAX_LEN or not _hiragana(s[0]):
            continue
        candidates = [e for e in words if e.feats[0] in ENDING_SWALLOWER_POS and
                      e.feats[1] != "数" and e.feats[2] != "助数詞"]
        if not candidates:
            continue
        # Each set of places may leave a word out; the form that only endings follow adds
        # its place for the words that may spell an ending, and keeps no word the other
        # places leave out.
        place_sets = [lefts]
        if ending_only is not None and _hiragana(s):
            place_sets.append(lefts + [ending_only.rid])
        splits = {}
        for left in place_sets[-1]:
            ends = _split_ends(s, left, pruned, matrix, beam)
            splits[left] = min((c for c, _ in ends.values()), default=None)
        if any(c is None for c in splits.values()):
            continue
        for e in candidates:
            for places in place_sets:
                own = sum(costs[left + lsize * e.lid] + e.cost for left in places)
                if sum(splits[left] for left in places) < own:
                    lines.add(e.line)
    return lines


# The conjugation form of a verb's or an adjective's dictionary form.
TERMINAL_FORM = "基本形"
# An ending spelled only by this many lexemes of its family or fewer is taken for a slip of
# the source rather than a form of the language.
LONE_ENDING_LEXEMES = 1


def lone_endings(entries, pieces):
    """Lines of inflected forms whose ending no other lexeme of the family spells that way.

    Endings are words of their own, shared by every stem of a family: one malformed entry
    (しょうぞけ as a 未然形 of the godan verb しょうぞく) lends its ending け to every godan-k
    stem, and 開|け then reads ヒラケ before たら, where the source itself reads the ichidan
    verb 開け アケ. A form of the language is spelled alike by many lexemes."""
    by_line = {e.line: e for e in entries}
    lexemes = defaultdict(set)
    lines = defaultdict(set)
    for p in pieces:
        if p.role != "ending" or not p.surface:
            continue
        f = by_line[p.line].feats
        key = (p.family, p.code, p.surface)
        lexemes[key].add((f[6], f[4]))
        lines[key].add(p.line)
    return set().union(*(lines[k] for k, v in lexemes.items() if len(v) <= LONE_ENDING_LEXEMES))


# The code of an ichidan stem that only ever stands before an ending.
BOUND_ICHIDAN_STEM = 68


def bind_ichidan_stems(pieces):
    """Gives the ichidan stems that no form of their own spells alone a code of their own.

    An ichidan stem is also the verb's 未然形 and 連用形 (食べ|ます), so the stem codes connect
    to what follows those forms. A verb whose stem reads otherwise in those forms, or that
    has none (得る ウル, whose 連用形 is 得 エ), would then stand alone with the stem's
    reading: 得|ました read ウマシタ. Under a code of their own, which connects to nothing
    but its endings, such stems keep their forms (得る ウル) and leave the rest to the verb
    that has them. Returns how many pieces changed."""
    alone = {(p.surface, p.reading, p.code) for p in pieces
             if p.role == "stem-word" and p.family == "ichidan"}
    n = 0
    for p in pieces:
        if (p.role == "stem" and p.family == "ichidan" and isinstance(p.code, int) and
                (p.surface, p.reading, p.code) not in alone):
            p.code = BOUND_ICHIDAN_STEM
            n += 1
    return n
