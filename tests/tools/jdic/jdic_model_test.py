#!/usr/bin/env python3
"""Mapping of NAIST-JDIC entries onto the engine's words: stems and endings, codes, readings
and accent nibbles, over a table of real entries."""
import os
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "jdic"))
import jdic_model as jm  # noqa: E402

RULES = jm.Rules(os.path.join(ROOT, "data"))


def entry(surface, feature, cost=5000, lid=10, rid=10):
    return jm.Entry(surface, lid, rid, cost, feature.split(","), 1)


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
            ("P2", (0, 2, 0, 0, 0, 0, 0, 0)),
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
        ]
        for surface, feature, want in cases:
            out = jm.split_entry(RULES, entry(surface, feature), [])
            self.assertEqual(out[0].nibbles[:4], want, surface)

    def test_auxiliary_ある_keeps_its_nucleus_after_a_verb(self):
        out = jm.split_entry(RULES, entry(
            "ある", "助動詞,*,*,*,五段・ラ行アル,基本形,ある,アル,アル,1/2,動詞%F1"), [])
        self.assertEqual(out[0].nibbles[4:6], (3, 1))

    def test_readings_split_into_table_morae(self):
        self.assertEqual(jm.morae("キョー"), ["キョ", "ー"])
        self.assertEqual(jm.morae("デス’"), ["デ", "ス’"])
        self.assertEqual(jm.morae("ヴァ"), ["ヴ", "ァ"])
        self.assertIsNone(jm.morae("ab"))


if __name__ == "__main__":
    unittest.main()
