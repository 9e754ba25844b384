#!/usr/bin/env python3
"""Mapping of NAIST-JDIC entries onto the engine's words: stems and endings, codes, readings
and accent nibbles, over a table of real entries."""
import os
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "jdic"))
import jdic_model as jm  # noqa: E402
import jdic_build as jb  # noqa: E402

RULES = jm.Rules(os.path.join(ROOT, "data"))


def entry(surface, feature, cost=5000, lid=10, rid=10, line=1):
    return jm.Entry(surface, lid, rid, cost, feature.split(","), line)


def pieces(surface, feature):
    problems = []
    out = jm.split_entry(RULES, entry(surface, feature), problems)
    return [(p.surface, p.reading, p.code, p.role) for p in out], problems


class SplitTest(unittest.TestCase):
    def test_inflected_words_become_stem_and_ending(self):
        cases = [
            ("書い", "動詞,自立,*,*,五段・カ行イ音便,連用タ接続,書く,カイ,カイ,1/2,*",
             [("書", "カ", 91, "stem"), ("い", "イ", 411, "ending")]),
            ("書き", "動詞,自立,*,*,五段・カ行イ音便,連用形,書く,カキ,カキ,1/2,*",
             [("書", "カ", 91, "stem"), ("き", "キ", 410, "ending")]),
            ("なさい", "動詞,自立,*,*,五段・ラ行特殊,連用形,なさる,ナサイ,ナサイ,2/3,*",
             [("なさ", "ナサ", 98, "stem"), ("い", "イ", 467, "ending")]),
            ("食べ", "動詞,自立,*,*,一段,連用形,食べる,タベ,タベ,2/2,*",
             [("食べ", "タベ", 99, "stem-word")]),
            ("食べる", "動詞,自立,*,*,一段,基本形,食べる,タベル,タベル,2/3,*",
             [("食べ", "タベ", 99, "stem"), ("る", "ル", 481, "ending")]),
            ("高く", "形容詞,自立,*,*,形容詞・アウオ段,連用テ接続,高い,タカク,タカク,2/3,*",
             [("高", "タカ", 126, "stem"), ("く", "ク", 493, "ending")]),
            ("愛し", "動詞,自立,*,*,サ変・−スル,連用形,愛する,アイシ,アイシ,1/3,*",
             [("愛", "アイ", 116, "stem"), ("し", "シ", 110, "ending")]),
            ("する", "動詞,自立,*,*,サ変・スル,基本形,する,スル,スル,0/2,*",
             [("する", "スル", 111, "word")]),
        ]
        for surface, feature, want in cases:
            got, problems = pieces(surface, feature)
            self.assertEqual(problems, [], surface)
            self.assertEqual(got, want, surface)

    def test_other_words_take_their_codes_and_readings(self):
        cases = [
            ("は", "助詞,係助詞,*,*,*,*,は,ハ,ワ,0/1,名詞%F1", [("は", "ワ", "particle", "word")]),
            ("ヴァイオリン", "名詞,一般,*,*,*,*,ヴァイオリン,ヴァイオリン,バイオリン,0/5,C1",
             [("ヴァイオリン", "ヴァイオリン", "1|11|136", "word")]),
            ("今日", "名詞,副詞可能,*,*,*,*,今日,キョウ,キョー,1/2,C1", [("今日", "キョー", 133, "word")]),
            # A symbol without a spoken reading is a word of its own part of speech, read by it.
            ("、", "記号,読点,*,*,*,*,、,、,、,*/*,*", [("、", "", 531, "word")]),
            ("ａ", "記号,アルファベット,*,*,*,*,ａ,エー,エー,1/2,*", [("ａ", "エー", 1, "fallback")]),
        ]
        for surface, feature, want in cases:
            got, _ = pieces(surface, feature)
            self.assertEqual(got, want, surface)

    def test_unmappable_entries_are_reported_not_dropped_silently(self):
        cases = [
            ("ことは", "名詞,固有名詞,人名,名,*,*,ことは,コトハ,コトハ,1/3,*", "hiragana proper noun"),
            ("鷗", "名詞,一般,*,*,*,*,鷗,カモメ,カモメ,0/3,C1", "Shift_JIS"),
            ("思ふ", "動詞,自立,*,*,四段・ハ行,基本形,思ふ,オモウ,オモウ,2/3,*", "not mapped"),
        ]
        for surface, feature, reason in cases:
            got, problems = pieces(surface, feature)
            self.assertEqual(got, [], surface)
            self.assertEqual(len(problems), 1, surface)
            self.assertIn(reason, problems[0][2], surface)


class AccentTest(unittest.TestCase):
    def test_chain_rules_become_nibbles(self):
        cases = [
            ("C1", (0, 0, 0, 0, 0, 0, 0, 0)),
            ("C2", (0, 0, 5, 1, 0, 0, 0, 0)),
            ("C4", (0, 0, 7, 0, 0, 0, 0, 0)),
            ("P1", (0, 2, 0, 0, 0, 0, 0, 0)),
            ("P2", (0, 2, 0, 1, 0, 0, 0, 0)),
            ("名詞%F2@1/動詞%F1/形容詞%F2@0", (0, 0, 3, 1, 1, 0, 3, 0)),
            ("動詞%F4@1", (0, 0, 0, 0, 5, 1, 0, 0)),
            ("形容詞%F4@-2", (0, 0, 0, 0, 0, 0, 5, 14)),  # -2 is 14, -1 is 15
            ("名詞%F2@-1", (0, 0, 3, 15, 0, 0, 0, 0)),
            ("*", (0, 0, 0, 0, 0, 0, 0, 0)),
        ]
        for chain, want in cases:
            self.assertEqual(jm.accent_nibbles(chain), want, chain)

    def test_stems_carry_the_terminal_forms_nucleus(self):
        terminal = [entry("若い", "形容詞,自立,*,*,形容詞・アウオ段,基本形,若い,ワカイ,ワカイ,2/3,*"),
                    entry("対する", "動詞,自立,*,*,サ変・−スル,基本形,対する,タイスル,タイスル,3/4,*"),
                    entry("生ずる", "動詞,自立,*,*,サ変・−ズル,基本形,生ずる,ショウズル,ショーズル,0/4,*")]
        bases = jm.base_accents(terminal)
        cases = [
            # 若く is ワ’カク in the source; its stem takes 若い's nucleus all the same.
            ("若く", "形容詞,自立,*,*,形容詞・アウオ段,連用テ接続,若い,ワカク,ワカク,1/3,*", 2),
            # a サ変 stem keeps a nucleus that lies in する
            ("対し", "動詞,自立,*,*,サ変・−スル,連用形,対する,タイシ,タイシ,1/3,*", 3),
            # a verb in -ずる that the source leaves flat is accented on ズ
            ("生ずる", "動詞,自立,*,*,サ変・−ズル,基本形,生ずる,ショウズル,ショーズル,0/4,*", 3),
            # without a terminal entry the form's own nucleus, clamped to the stem
            ("高く", "形容詞,自立,*,*,形容詞・アウオ段,連用テ接続,高い,タカク,タカク,3/3,*", 2),
        ]
        for surface, feature, want in cases:
            out = jm.split_entry(RULES, entry(surface, feature), [], bases)
            self.assertEqual(out[0].accent, want, surface)

    def test_words_without_a_chain_rule_for_their_context_get_one(self):
        cases = [
            ("の", "助詞,連体化,*,*,*,*,の,ノ,ノ,0/1,動詞%F2@0/形容詞%F1", (0, 0, 2, 0)),
            ("いう", "動詞,自立,*,*,五段・ワ行促音便,基本形,いう,イウ,イウ,0/2,*",
             (jm.LIGHT_A1, 0, 0, 0)),
            ("言う", "動詞,自立,*,*,五段・ワ行促音便,基本形,言う,イウ,イウ,0/2,*", (0, 0, 0, 0)),
            # subsidiary verbs spelled in kana (and 下さい) lean on a te-form; 来る does not
            ("ください", "動詞,自立,*,*,五段・ラ行特殊,連用形,くださる,クダサイ,クダサイ,3/4,*",
             (jm.LIGHT_A1, 0, 0, 0)),
            ("下さい", "動詞,自立,*,*,五段・ラ行特殊,連用形,下さる,クダサイ,クダサイ,3/4,*",
             (jm.LIGHT_A1, 0, 0, 0)),
            ("き", "動詞,非自立,*,*,カ変・クル,連用形,くる,キ,キ,1/1,動詞%F4@1", (jm.LIGHT_A1, 0, 0, 0)),
            ("来る", "動詞,自立,*,*,カ変・来ル,基本形,来る,クル,クル,1/2,*", (0, 0, 0, 0)),
            # the copula's past, and the suffixes -者, -的 and さん
            ("だっ", "助動詞,*,*,*,特殊・ダ,連用タ接続,だ,ダッ,ダッ,0/2,名詞%F1", (0, 0, 3, 1)),
            ("者", "名詞,接尾,一般,*,*,*,者,シャ,シャ,1/1,C4", (0, 0, 5, 0)),
            ("者", "名詞,一般,*,*,*,*,者,モノ,モノ,2/2,C4", (0, 0, 7, 0)),
            ("的", "名詞,接尾,形容動詞語幹,*,*,*,的,テキ,テキ,0/2,C3", (0, 0, 7, 0)),
            ("さん", "名詞,接尾,人名,*,*,*,さん,サン,サン,0/2,-1", (0, 0, 1, 0)),
            # suffixes that leave the compound flat, or accent what precedes on its last mora
            ("家", "名詞,接尾,一般,*,*,*,家,カ,カ,1/1,C3", (0, 0, 7, 0)),
            ("品", "名詞,接尾,一般,*,*,*,品,ヒン,ヒン,0/2,C3", (0, 0, 7, 0)),
            ("祭", "名詞,接尾,一般,*,*,*,祭,サイ,サイ,1/2,C2", (0, 0, 7, 0)),
            ("役", "名詞,接尾,一般,*,*,*,役,ヤク,ヤク,2/2,C3", (0, 0, 7, 0)),
            ("役", "名詞,一般,*,*,*,*,役,ヤク,ヤク,2/2,C3", (0, 0, 5, 0)),
            ("車", "名詞,接尾,一般,*,*,*,車,シャ,シャ,0/1,C2", (0, 0, 5, 0)),
            ("力", "名詞,接尾,一般,*,*,*,力,リョク,リョク,1/2,C2", (0, 0, 5, 0)),
            ("力", "名詞,一般,*,*,*,*,力,チカラ,チカラ,3/3,C2", (0, 0, 5, 1)),
            ("たち", "名詞,接尾,一般,*,*,*,たち,タチ,タチ,1/2,C3", (0, 0, 3, 0)),
        ]
        for surface, feature, want in cases:
            out = jm.split_entry(RULES, entry(surface, feature), [])
            self.assertEqual(out[0].nibbles[:4], want, surface)

    def test_nouns_take_the_tokyo_nucleus_the_table_gives(self):
        cases = [
            ("人", "名詞,一般,*,*,*,*,人,ヒト,ヒト,0/2,C3", 2),
            ("とき", "名詞,非自立,一般,*,*,*,とき,トキ,トキ,1/2,C3", 2),
            ("ところ", "名詞,非自立,副詞可能,*,*,*,ところ,トコロ,トコロ,0/3,C2", 3),
            # other readings and the suffixes keep the source's nucleus
            ("人", "名詞,接尾,一般,*,*,*,人,ジン,ジン,1/2,C3", 1),
            ("人", "名詞,接尾,一般,*,*,*,人,ヒト,ヒト,0/2,C3", 0),
            ("心", "名詞,一般,*,*,*,*,心,シン,シン,2/2,C1", 2),
        ]
        for surface, feature, want in cases:
            out = jm.split_entry(RULES, entry(surface, feature), [])
            self.assertEqual(out[0].accent, want, (surface, feature))
        # とき carries the pair that puts a flat clause's nucleus on its first mora
        toki = jm.split_entry(RULES, entry("とき", "名詞,非自立,副詞可能,*,*,*,とき,トキ,トキ,1/2,C3"), [])
        self.assertEqual(toki[0].nibbles[4:], (3, 1, 3, 1))

    def test_auxiliary_ある_keeps_its_nucleus_after_a_verb(self):
        out = jm.split_entry(RULES, entry(
            "ある", "助動詞,*,*,*,五段・ラ行アル,基本形,ある,アル,アル,1/2,動詞%F1"), [])
        self.assertEqual(out[0].nibbles[4:6], (3, 1))

    def test_readings_split_into_table_morae(self):
        self.assertEqual(jm.morae("キョー"), ["キョ", "ー"])
        self.assertEqual(jm.morae("デス’"), ["デ", "ス’"])
        self.assertEqual(jm.morae("ヴァ"), ["ヴ", "ァ"])
        self.assertIsNone(jm.morae("ab"))


class LeftOutTest(unittest.TestCase):
    """Words that the source's own costs would not choose are left out of the dictionary."""

    # Context ids: 0 unit start/end, 1 本, 2 を, 3 が, 4 の, 5 勉強, 6 書い, 7 書き, 8 食べ, 9 書か;
    # words: 10 noun, 11 suffix, 12 conjunctive particle, 13 auxiliary, 14 interjection,
    # 15 case particle.
    SIZE = 16
    NEIGHBOURS = [
        ("本", 1, "名詞,一般,*,*,*,*,本,ホン,ホン,1/2,C1"),
        ("を", 2, "助詞,格助詞,一般,*,*,*,を,ヲ,オ,0/1,*"),
        ("が", 3, "助詞,格助詞,一般,*,*,*,が,ガ,ガ,0/1,*"),
        ("の", 4, "助詞,連体化,*,*,*,*,の,ノ,ノ,0/1,*"),
        ("勉強", 5, "名詞,サ変接続,*,*,*,*,勉強,ベンキョウ,ベンキョー,0/4,C2"),
        ("書い", 6, "動詞,自立,*,*,五段・カ行イ音便,連用タ接続,書く,カイ,カイ,1/2,*"),
        ("書き", 7, "動詞,自立,*,*,五段・カ行イ音便,連用形,書く,カキ,カキ,1/2,*"),
        ("食べ", 8, "動詞,自立,*,*,一段,連用形,食べる,タベ,タベ,2/2,*"),
        ("書か", 9, "動詞,自立,*,*,五段・カ行イ音便,未然形,書く,カカ,カカ,1/2,*"),
    ]
    VERBS = (6, 7, 8, 9)

    def matrix(self, rules):
        """rules: {(right id of the word before, left id of the word after): cost}."""
        costs = [0] * (self.SIZE * self.SIZE)
        for (r, l), c in rules.items():
            costs[r + self.SIZE * l] = c
        return self.SIZE, self.SIZE, costs

    def entries(self, words):
        out = [jm.Entry(s, i, i, 3000, f.split(","), n) for n, (s, i, f) in
               enumerate(self.NEIGHBOURS, 1)]
        for n, (s, lid, cost, f) in enumerate(words, 100):
            out.append(jm.Entry(s, lid, lid, cost, f.split(","), n))
        return out

    def left_out(self, finder, words, rules):
        entries = self.entries(words)
        lines = finder(entries, self.matrix(rules))
        return sorted((e.surface, e.feats[8]) for e in entries if e.line in lines)

    def test_words_the_source_always_reads_otherwise(self):
        words = [
            ("私", 10, 3000, "名詞,代名詞,一般,*,*,*,私,ワタシ,ワタシ,0/3,C3"),
            ("私", 10, 9000, "名詞,一般,*,*,*,*,私,ワシ,ワシ,0/2,C3"),
            ("人", 10, 4000, "名詞,一般,*,*,*,*,人,ヒト,ヒト,0/2,C3"),
            ("人", 11, 5000, "名詞,接尾,一般,*,*,*,人,ジン,ジン,1/2,C3"),
            ("が", 15, 1000, "助詞,格助詞,一般,*,*,*,が,ガ,ガ,0/1,*"),
            ("人が", 10, 7000, "名詞,一般,*,*,*,*,人が,ジンガ,ジンガ,1/3,C1"),
            ("日本", 10, 2000, "名詞,固有名詞,地域,国,*,*,日本,ニホン,ニホン,2/3,C1"),
            ("日本人", 10, 6000, "名詞,一般,*,*,*,*,日本人,ニホンジン,ニホンジン,4/5,C1"),
            ("二", 10, 2000, "名詞,数,*,*,*,*,二,ニ,ニ,1/1,*"),
            ("二", 10, 9000, "名詞,数,*,*,*,*,二,フタ,フタ,1/2,*"),
            ("一", 10, 1000, "名詞,数,*,*,*,*,一,イチ,イチ,2/2,*"),
            ("発", 11, 1000, "名詞,接尾,助数詞,*,*,*,発,ハツ,ハツ,1/2,C3"),
            ("一発", 10, 9000, "名詞,一般,*,*,*,*,一発,イッパツ,イッパツ,0/4,C2"),
        ]
        # A suffix after a noun is cheap, after anything else dear.
        rules = {(1, 11): -3000, (10, 11): -3000}
        for r in (0, 2, 3, 4):
            rules[(r, 11)] = 3000
        got = self.left_out(jm.outranked_words, words, rules)
        # ワシ loses everywhere; ジン wins after a noun; 人が loses to 人|が everywhere, and
        # joins the particle to the noun even where 人(ジン)|が reads the same; 日本人 reads
        # as its split does and stays; numerals are the number rules' business, and so is
        # the reading of a split through a numeral (一|発 イチ|ハツ), which keeps 一発.
        self.assertEqual(got, [("人が", "ジンガ"), ("私", "ワシ")])

    def test_verbs_whose_stem_is_a_particle(self):
        cases = [
            ("はい", "動詞,自立,*,*,五段・カ行イ音便,連用タ接続,はく,ハイ,ハイ,1/2,*", True),
            ("へる", "動詞,自立,*,*,一段,基本形,へる,ヘル,ヘル,1/2,*", True),
            ("へ", "動詞,自立,*,*,一段,連用形,へる,ヘ,ヘ,1/1,*", True),
            ("書い", "動詞,自立,*,*,五段・カ行イ音便,連用タ接続,書く,カイ,カイ,1/2,*", False),
            ("はいる", "動詞,自立,*,*,五段・ラ行,基本形,はいる,ハイル,ハイル,1/3,*", False),
            ("は", "助詞,係助詞,*,*,*,*,は,ハ,ワ,0/1,*", False),
        ]
        for surface, feature, left_out in cases:
            got = jm.particle_stems(jm.split_entry(RULES, entry(surface, feature), []))
            self.assertEqual(got == {1}, left_out, surface)

    def test_verbs_whose_stem_is_the_te_form_particle(self):
        cases = [
            ("てく", "動詞,非自立,*,*,五段・カ行促音便,基本形,てく,テク,テク,1/2,*", True),
            ("てき", "動詞,非自立,*,*,五段・カ行促音便,連用形,てく,テキ,テキ,1/2,*", True),
            ("でっ", "動詞,非自立,*,*,五段・カ行促音便,連用タ接続,でく,デッ,デッ,1/2,*", True),
            ("てる", "動詞,自立,*,*,五段・ラ行,基本形,てる,テル,テル,1/2,*", True),
            # An ichidan stem is a word of its own (てる for ている: て|た), the particle's rival
            # on equal terms; a longer stem spells no particle.
            ("てる", "動詞,非自立,*,*,一段,基本形,てる,テル,テル,0/2,*", False),
            ("て", "動詞,非自立,*,*,一段,連用形,てる,テ,テ,0/1,*", False),
            ("てつだう", "動詞,自立,*,*,五段・ワ行促音便,基本形,てつだう,テツダウ,テツダウ,3/4,*", False),
            ("て", "助詞,接続助詞,*,*,*,*,て,テ,テ,0/1,*", False),
        ]
        for surface, feature, left_out in cases:
            got = jm.te_form_stems(jm.split_entry(RULES, entry(surface, feature), []))
            self.assertEqual(got == {1}, left_out, surface)

    def test_rare_mixed_spellings_that_would_swallow_a_verbs_stem(self):
        entries = [
            entry("思う", "動詞,自立,*,*,五段・ワ行促音便,基本形,思う,オモウ,オモウ,2/3,*", 4000, line=1),
            entry("寝る", "動詞,自立,*,*,一段,基本形,寝る,ネル,ネル,0/2,*", 4000, line=2),
            entry("そう", "副詞,助詞類接続,*,*,*,*,そう,ソウ,ソー,1/2,*", 3000, line=3),
            entry("ごろ", "副詞,一般,*,*,*,*,ごろ,ゴロ,ゴロ,1/2,*", 6000, line=4),
            # 相思 as そう思: the kanji reads シ, not as the verb's stem, and the word is rare
            entry("そう思", "名詞,一般,*,*,*,*,そう思,ソウシ,ソーシ,1/3,C1", 7673, line=5),
            # ごろ寝 reads 寝 as the verb does: swallowing it changes nothing
            entry("ごろ寝", "名詞,サ変接続,*,*,*,*,ごろ寝,ゴロネ,ゴロネ,0/3,C1", 7433, line=6),
            # a common mixed spelling stays, and so does one after a word that is no adverb
            entry("そう思", "名詞,一般,*,*,*,*,そう思,ソウシ,ソーシ,1/3,C1", 5000, line=7),
            entry("うな思", "名詞,一般,*,*,*,*,うな思,ウナシ,ウナシ,1/3,C1", 7673, line=8),
        ]
        pieces = [p for x in entries for p in jm.split_entry(RULES, x, [])]
        self.assertEqual(jm.mixed_spelling_stem_swallowers(entries, pieces), {5})

    def test_compounds_that_would_swallow_a_subject_particle_and_a_verbs_stem(self):
        entries = [
            entry("いる", "動詞,自立,*,*,一段,基本形,いる,イル,イル,0/2,*", 3000, line=1),
            entry("い", "動詞,自立,*,*,一段,連用形,いる,イ,イ,0/1,*", 3000, line=2),
            entry("人", "名詞,一般,*,*,*,*,人,ヒト,ヒト,0/2,C3", 6455, line=3),
            entry("子", "名詞,一般,*,*,*,*,子,コ,コ,0/1,C3", 5000, line=4),
            entry("障", "名詞,一般,*,*,*,*,障,サワリ,サワリ,0/3,C3", 11327, line=5),
            # 人外 as 人がい: 人 reads ジン only inside it
            entry("人がい", "名詞,一般,*,*,*,*,人がい,ジンガイ,ジンガイ,0/4,C2", 6225, line=6),
            # 子飼い as 子がい reads 子 as it reads alone; 障がい's 障 is no common noun
            entry("子がい", "名詞,一般,*,*,*,*,子がい,コガイ,コガイ,0/3,C2", 5746, line=7),
            entry("障がい", "名詞,サ変接続,*,*,*,*,障がい,ショウガイ,ショーガイ,0/4,C2", 10642, line=8),
        ]
        pieces = [p for x in entries for p in jm.split_entry(RULES, x, [])]
        self.assertEqual(jm.particle_stem_compounds(entries, pieces), {6})

    def test_words_that_swallow_an_ichidan_ending(self):
        words = [
            ("食べる", 9, 3000, "動詞,自立,*,*,一段,基本形,食べる,タベル,タベル,2/3,*"),
            ("人", 10, 3000, "名詞,一般,*,*,*,*,人,ヒト,ヒト,0/2,C3"),
            ("る人", 10, 5000, "名詞,一般,*,*,*,*,る人,ルニン,ルニン,1/3,C2"),
            ("るす", 10, 3000, "名詞,一般,*,*,*,*,るす,ルス,ルス,1/2,C2"),
            ("るつぼ", 10, 9000, "名詞,一般,*,*,*,*,るつぼ,ルツボ,ルツボ,0/3,C2"),
            ("つぼ", 10, 3000, "名詞,一般,*,*,*,*,つぼ,ツボ,ツボ,0/2,C2"),
        ]
        # 食べる|人 (6,000) beats 食べ|る人 (8,000) and 食べる|つぼ beats 食べ|るつぼ; nothing
        # spells 食べるす otherwise, so るす stays. After 食べ|る the noun is dearer here.
        got = self.left_out(jm.ichidan_ending_swallowers, words, {(8, 10): 1000})
        self.assertEqual(got, [("るつぼ", "ルツボ"), ("る人", "ルニン")])

    def test_hiragana_words_that_swallow_endings(self):
        words = [
            ("て", 12, 1000, "助詞,接続助詞,*,*,*,*,て,テ,テ,0/1,*"),
            ("はい", 14, 2000, "感動詞,*,*,*,*,*,はい,ハイ,ハイ,1/2,*"),
            ("てはい", 10, 7000, "名詞,サ変接続,*,*,*,*,てはい,テハイ,テハイ,0/3,C2"),
            ("た", 13, 1000, "助動詞,*,*,*,特殊・タ,基本形,た,タ,タ,*/*,*"),
            ("め", 10, 4000, "名詞,一般,*,*,*,*,め,メ,メ,1/1,C3"),
            ("ため", 10, 3000, "名詞,非自立,副詞可能,*,*,*,ため,タメ,タメ,2/2,C3"),
            ("目", 10, 4000, "名詞,一般,*,*,*,*,目,メ,メ,1/1,C3"),
            ("た目", 10, 5200, "名詞,一般,*,*,*,*,た目,タメ,タメ,0/2,C2"),
        ]
        rules = {}
        for r in (0, 1, 5):
            rules[(r, 12)] = 4500  # て after a noun or at the start: dear
            rules[(r, 13)] = 5000
        for r in self.VERBS:
            rules[(r, 12)] = -4000  # て and た after a verb form: cheap
            rules[(r, 13)] = -4000
        # てはい wins after a noun by 500 and loses after a verb form by 8,000: left out.
        # ため loses after a verb form by 2,000 but wins after a noun by 7,000: kept.
        # た目 is spelled with a kanji, so the form that only endings follow (書か) does not
        # count for it: over the other places its split costs 33,000 and it 31,200; kept.
        got = self.left_out(jm.ending_swallowers, words, rules)
        self.assertEqual(got, [("てはい", "テハイ")])


class EndingAndStemTest(unittest.TestCase):
    """Endings that only one lexeme spells, and ichidan stems that never stand alone."""

    def split(self, forms):
        entries = [jm.Entry(s, 10, 10, 5000, f.split(","), n) for n, (s, f) in enumerate(forms, 1)]
        out = []
        for e in entries:
            out.extend(jm.split_entry(RULES, e, []))
        return entries, out

    def test_endings_only_one_lexeme_spells_are_left_out(self):
        forms = [
            ("書か", "動詞,自立,*,*,五段・カ行イ音便,未然形,書く,カカ,カカ,1/2,*"),
            ("開か", "動詞,自立,*,*,五段・カ行イ音便,未然形,開く,ヒラカ,ヒラカ,2/3,*"),
            # A slip of the source: a 未然形 in け, which would lend け to every godan-k stem.
            ("しょうぞけ", "動詞,自立,*,*,五段・カ行イ音便,未然形,しょうぞく,ショウゾケ,ショーゾケ,0/4,*"),
            # Forms of one lexeme under two conjugation types count as two lexemes.
            ("呉れる", "動詞,自立,*,*,一段・クレル,基本形,呉れる,クレル,クレル,0/3,*"),
            ("くれる", "動詞,自立,*,*,一段・クレル,基本形,くれる,クレル,クレル,0/3,*"),
        ]
        entries, pieces = self.split(forms)
        got = sorted(e.surface for e in entries if e.line in jm.lone_endings(entries, pieces))
        self.assertEqual(got, ["しょうぞけ"])

    def test_ichidan_stems_without_a_form_of_their_own_connect_only_to_endings(self):
        forms = [
            ("得る", "動詞,自立,*,*,一段・得ル,基本形,得る,ウル,ウル,1/2,*"),
            ("得れ", "動詞,自立,*,*,一段・得ル,仮定形,得る,ウレ,ウレ,0/2,*"),
            ("得", "動詞,自立,*,*,一段,連用形,得る,エ,エ,1/1,*"),
            ("得る", "動詞,自立,*,*,一段,基本形,得る,エル,エル,1/2,*"),
            ("食べる", "動詞,自立,*,*,一段,基本形,食べる,タベル,タベル,2/3,*"),
            ("食べ", "動詞,自立,*,*,一段,連用形,食べる,タベ,タベ,2/2,*"),
            ("書く", "動詞,自立,*,*,五段・カ行イ音便,基本形,書く,カク,カク,1/2,*"),
        ]
        _, pieces = self.split(forms)
        self.assertEqual(jm.bind_ichidan_stems(pieces), 2)
        got = sorted({(p.surface, p.reading, p.code, p.role) for p in pieces if p.role != "ending"})
        self.assertEqual(got, [("得", "ウ", jm.BOUND_ICHIDAN_STEM, "stem"),
                               ("得", "エ", 99, "stem"), ("得", "エ", 99, "stem-word"),
                               ("書", "カ", 91, "stem"),
                               ("食べ", "タベ", 99, "stem"), ("食べ", "タベ", 99, "stem-word")])


class CounterPairTest(unittest.TestCase):
    def test_counters_take_the_pair_their_row_gives(self):
        cases = [("11/0/0", (5, 0)), ("11/0/0/7/0", (7, 0)), ("9/0/0/5/1", (5, 1))]
        for data, pair in cases:
            with self.subTest(data=data):
                rows = self.read("回\tカイ\t1\t15\t%s\t-\n" % data)
                self.assertEqual(rows[0][4][:3], tuple(int(x) for x in data.split("/")[:3]))
                self.assertEqual(jb.counter_pair(rows[0][4]), pair)
        self.assertEqual(jb.counter_pair(None), (5, 0))

    def test_malformed_counter_data_stops_the_build(self):
        for data in ("1/2", "1/2/3/4", "1/2/3/0/0", "1/2/3/8/0", "1/2/3/5/16"):
            with self.subTest(data=data), self.assertRaises(SystemExit):
                self.read("回\tカイ\t1\t15\t%s\t-\n" % data)

    def read(self, text):
        with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".tsv", delete=False) as fh:
            fh.write(text)
        try:
            return jb.read_number_words(fh.name)
        finally:
            os.unlink(fh.name)


if __name__ == "__main__":
    unittest.main()
