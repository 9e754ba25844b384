# Compiles the test dictionary with kvxdic, runs kvxread over the input lines, arguments and
# --explain, and compares what it prints with the expected text.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/tool_test_support.cmake)

file(MAKE_DIRECTORY ${WORK})
run(${KVXDIC} compile ${DIR}/words.txt ${WORK}/words.dic)
expect_equal("kvxdic exit code" "${rc}" "0")

# One output line per input line, the empty line included.
run(${KVXREAD} --dict ${WORK}/words.dic --file ${DIR}/input.txt)
expect_equal("exit code" "${rc}" "0")
string(CONCAT expected
  "トーキョーデス\tトーキョーデ’ス，\n"  # a flat noun before です, which keeps its own accent
  "アイ\tＳ５　アイ，\n"
  "\t\n"
  "カンジ\tカ’ンジ，\n")
expect_equal("lines of a file" "${out}" "${expected}")

# Arguments, and a reading property.
run(${KVXREAD} --dict ${WORK}/words.dic --mode tags=0 "あ" "＜速さ５＞")
expect_equal("arguments" "${out}" "ア\tア，\n\t\n")

# --explain shows the words of the path.
run(${KVXREAD} --dict ${WORK}/words.dic --explain "漢字です")
string(FIND "${out}" "#\t漢字\tカンジ\tpos 10\tkind 2" at)
if(at LESS 0)
  message(FATAL_ERROR "--explain does not show the path:\n${out}")
endif()

# A dictionary that does not open is an error; so is a bad option.
run(${KVXREAD} --dict ${WORK}/missing.dic "あ")
expect_equal("missing dictionary" "${rc}" "1")
run(${KVXREAD} --dict ${WORK}/words.dic --mode numeric=9 "あ")
expect_equal("bad mode" "${rc}" "2")
