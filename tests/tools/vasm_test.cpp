/*
 * Checks the module assembler and disassembler against each other and against the engine's byte
 * layout. assemble turns text into a module of 16-byte magic, entry, line count, function table,
 * body size and body; disassemble turns those bytes back into text that must equal the source when
 * the names are known, and must otherwise still reassemble to the same bytes. Name tables decide
 * whether hashes print as names, damaged headers are refused with a message, undecodable body
 * bytes fall back to raw directives, and the command-line tool is judged by its exit codes.
 */
#include "vasm/vasm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/byte_reader.h"
#include "common/name_hash.h"
#include "support/temp_dir.h"
#include "vasm/opcodes.h"

namespace vasm {
namespace {

using ::testing::HasSubstr;

using Bytes = std::vector<uint8_t>;

// Each diagnostic becomes its own failure with its line, so a broken case shows all its errors and
// not just ok being false.
Bytes assemble_ok(std::string_view text) {
  const Assembled a = assemble(text);
  for (const Diagnostic& d : a.errors) ADD_FAILURE() << "line " << d.line << ": " << d.message;
  EXPECT_TRUE(a.ok);
  return a.bytes;
}

// The body of a well-formed module, found through its header.
Bytes body_of(const Bytes& module) {
  // The count sits at offset 24, after the magic, the entry and the line count; each table entry
  // is 8 bytes, so with two functions the body size is read at 28 + 16 = 44.
  const uint32_t count = vostel::load_u32le(&module.at(24));
  const size_t size_at = 28 + 8 * size_t{count};
  const uint32_t size = vostel::load_u32le(&module.at(size_at));
  return Bytes(module.begin() + static_cast<long>(size_at + 4),
               module.begin() + static_cast<long>(size_at + 4 + size));
}

void append_u32(Bytes& out, uint32_t v) { vostel::put_u32le(out, v); }

// A plain module around the given body.
Bytes module_with_body(const Bytes& body) {
  // The explicit length keeps the trailing zero; from the literal alone the string would stop at
  // 15 bytes.
  const std::string magic("VostelObjV1.000\0", 16);
  Bytes out(magic.begin(), magic.end());
  // No entry, no lines and an empty table, so the header is 32 bytes and the body follows the size
  // at once.
  append_u32(out, 0xFFFFFFFF);
  append_u32(out, 0);
  append_u32(out, 0);
  append_u32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Every instruction family once, in the disassembler's own layout.
constexpr std::string_view kCanonical = R"(.lines 40
.entry L_0000

.function $main@GLOBAL
L_0000:
  line 1
  args int str int[] 7
  locals int float str float[] str[]
  push.i 5
  push.i -2147483648
  push.f 1.5
  push.f -0.001
  push.f.bits 0x7FC00001
  push.s "こんにちは、世界。ｶﾀｶﾅ"
  push.s "tab\t\"quote\" back\\slash\n\x01\x87\x90"
  push.s.raw "no zero"
  pop
  to.i
  to.f
  load.i _x
  load.f _y slot=1
  load.s @M_name@GLOBAL
  load.ia @M_sute#@GLOBAL
  load.fa %f
  load.sa #kuitan@CONFIG
  load.i @M_score@GLOBAL preinc
  load.i _x predec neg
  load.i _x postinc not slot=-2
  load.f _y postdec bitnot slot=1
  load.i 0x11F91FD3 thread
  load.i _x global
  load.i _x flags=0xE003
  load.elem.i @M_sute#@GLOBAL
  load.elem.f %grid idx=3
  load.elem.s _names idx=2 slot=4
  load.elem.i _x type=int[] idx=0
  mul.i
  div.f
  mod.i
  add.s
  lt.f
  ge.i
  eq.ia
  ne.sa
  xor.i
  and.i
  or.i
  bitand.i
  bitor.i
  not.f
  bitnot.i
  neg.i
  plus.f
  st.i _x
  st.sa @M_list@GLOBAL
  st.mul.f _y slot=1
  st.add.s @M_name@GLOBAL
  stp.i _x
  stp.shl.i _x type=float
  stp.bitor.i 0x00000010 persistent slot=7
  est.i @M_sute#@GLOBAL
  est.add.s _names idx=2 slot=4
  estp.f %grid idx=3
  estp.xor.i @M_sute#@GLOBAL
L_01B8:
  jmp L_0000
  jt L_01B8
  jf L_01DE
  switch L_0000 L_01B8 L_01DE
  switch
L_01DE:
  call $sub@GLOBAL 2
  callp $sub@GLOBAL -1 cache=0x00000001
  sys load_library 2
  sysp 0x89ABCDEF 0
  case.set L_022A
  case.eq L_022A
  case.lt L_022A
  case.gt L_022A
  case.ge L_022A
  case.le L_022A
L_022A:
  skip.decide L_0252
  skip.cancel L_0252
  skip.middle L_0252
  skip.all L_0252
  skip.clear
  break.set L_0252
  break
  exit.set L_0252
L_0252:
  text "「よろしく」\\n"
  ctrl "c"
  show
  ret

.function $sub@GLOBAL
  .bytes 01 02 03
  ret
)";

// Header in the header, functions listed against body order, raw targets and stray bytes.
constexpr std::string_view kScrambledCanonical = R"(.scrambled
.entry @3
.function $late@GLOBAL L_0006
.function $early@GLOBAL L_0000
.function 0x12345678 @2
.function $past@GLOBAL @4096
.trailer 00 ff

L_0000:
  push.i 7
L_0006:
  jmp @-100
  jt @2
  jf L_0018
L_0018:
  .bytes 34 12
  ret
)";

TEST(VasmRoundTrip, CanonicalTextAndBytesSurviveBothDirections) {
  for (const std::string_view text : {kCanonical, kScrambledCanonical}) {
    SCOPED_TRACE(std::string(text.substr(0, 20)));
    const Bytes bytes = assemble_ok(text);
    // Names come from the same source, so every hash in the bytes prints back as the name it was
    // written with and the text can match exactly.
    const NameTable names = collect_names(text);
    const Disassembled d = disassemble(bytes, &names);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, text);
    // Without names the hashes show, and the bytes still come back.
    const Disassembled bare = disassemble(bytes);
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ(assemble_ok(bare.text), bytes);
  }
}

TEST(VasmRoundTrip, EveryOpcodeDecodesAndReassembles) {
  // The opcodes the engine defines; anything else must come out as raw bytes.
  std::set<uint16_t> expected = {
      0x800, 0x801, 0x802, 0x803, 0x80F, 0x810, 0x829, 0x82B, 0x82C, 0x82D, 0x82E, 0x82F, 0x830,
      0x831, 0x832, 0x833, 0x834, 0x835, 0x836, 0x837, 0x838, 0x839, 0x83A, 0x83B, 0x83C, 0x83D,
      0x83E, 0x83F, 0x840, 0x841, 0x842, 0x843, 0x844, 0x845, 0x846, 0x847, 0x850};
  for (const uint16_t op :
       {0x100, 0x101, 0x108, 0x109, 0x110, 0x118, 0x119, 0x11A, 0x120, 0x121, 0x128, 0x130,
        0x138, 0x139, 0x140, 0x141, 0x142, 0x148, 0x149, 0x150, 0x151, 0x152, 0x158, 0x159,
        0x15A, 0x15B, 0x15C, 0x15D, 0x160, 0x161, 0x162, 0x163, 0x164, 0x165, 0x168, 0x170,
        0x178, 0x180, 0x188, 0x190, 0x191, 0x198, 0x1A0, 0x1A1, 0x1A8, 0x1A9}) {
    expected.insert(op);
  }
  for (const uint16_t op : {0x1B0, 0x1B1, 0x1B2, 0x1B3, 0x1B4, 0x1B5, 0x1B8, 0x1B9, 0x1C0, 0x1C1,
                            0x1C8, 0x1D0, 0x1D1, 0x1D2, 0x1D8, 0x1D9, 0x1E0, 0x1E8, 0x1F0, 0x1F8,
                            0x200, 0x270, 0x271, 0x272, 0x278, 0x279, 0x280, 0x281, 0x288, 0x290,
                            0x291, 0x292, 0x298, 0x299, 0x2A0, 0x2A8, 0x2B0, 0x2B8, 0x2C0}) {
    expected.insert(op);
    // Each opcode of this list also has a defined twin 0x60 higher.
    expected.insert(static_cast<uint16_t>(op + 0x60));
  }
  std::set<uint16_t> defined;
  // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would never end.
  for (uint32_t op = 0; op <= 0xFFFF; ++op) {
    if (info_for_opcode(static_cast<uint16_t>(op))) defined.insert(static_cast<uint16_t>(op));
  }
  EXPECT_EQ(defined, expected);

  // Each opcode followed by operand bytes that make every operand kind whole.
  for (const uint16_t op : defined) {
    SCOPED_TRACE(op);
    Bytes body;
    vostel::put_u16le(body, op);
    const Bytes tail = {1, 0, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    body.insert(body.end(), tail.begin(), tail.end());
    const Bytes module = module_with_body(body);
    const Disassembled d = disassemble(module);
    ASSERT_TRUE(d.ok);
    EXPECT_THAT(d.text, ::testing::Not(HasSubstr(".bytes 00 08")));
    // The whole module is compared, so any tail bytes the instruction leaves unread must come back
    // as well.
    EXPECT_EQ(assemble_ok(d.text), module) << d.text;
  }
}

struct EncodingCase {
  std::string source;
  Bytes body;
};

TEST(VasmEncoding, InstructionsHaveTheEngineLayout) {
  const uint32_t sys_hash = vostel::name_hash("$wait@VOSTEL_INTER");
  const uint32_t x_hash = vostel::name_hash("_x");
  const uint32_t a_hash = vostel::name_hash("@a#@GLOBAL");
  const uint32_t f_hash = vostel::name_hash("$f@GLOBAL");
  const auto le32 = [](uint32_t v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                 static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  };
  const auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Opcodes are two bytes little-endian, so 0x0800 is written 00 08, and 1.5 is the IEEE single
  // 0x3FC00000. A push.s length counts its closing zero (abc gives 4) while push.s.raw and text
  // store none. Jump offsets count from the end of the jump: a jmp at 2 ending at 8 back to 0
  // stores -8, F8 FF FF FF. In the switch case the two entries end at 8 and 12 and the label is at
  // 12, so they store 4 and 0.
  const std::vector<EncodingCase> cases = {
      {"push.i 5", {0x00, 0x08, 0x05, 0x00, 0x00, 0x00}},
      {"push.i 0xFFFFFFFF", {0x00, 0x08, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"push.f 1.5", {0x03, 0x08, 0x00, 0x00, 0xC0, 0x3F}},
      {"push.s \"abc\"", {0x01, 0x08, 0x04, 0x00, 'a', 'b', 'c', 0x00}},
      {"push.s \"あ\\x5c\"", {0x01, 0x08, 0x04, 0x00, 0x82, 0xA0, 0x5C, 0x00}},
      {"push.s.raw \"ab\"", {0x01, 0x08, 0x02, 0x00, 'a', 'b'}},
      {"text \"a\"", {0x40, 0x08, 0x01, 0x00, 'a'}},
      {"locals int str", {0x29, 0x08, 0x02, 0x00, 0x00, 0x02}},
      {"jmp next\nnext:", {0x2C, 0x08, 0x00, 0x00, 0x00, 0x00}},
      {"back: ret\njmp back", {0x2B, 0x08, 0x2C, 0x08, 0xF8, 0xFF, 0xFF, 0xFF}},
      // Each table entry counts from its own end.
      {"switch end end\nend:", {0x50, 0x08, 0x02, 0x00, 4, 0, 0, 0, 0, 0, 0, 0}},
      {"sys wait 2", cat({{0x34, 0x08}, le32(sys_hash), {0x02, 0x00}})},
      {"call $f@GLOBAL 2", cat({{0x0F, 0x08}, le32(f_hash), le32(0), {0x02, 0x00}})},
      // postinc 3 | neg 1<<3 | local 3<<5 = 0x6B; slot 2.
      {"load.i _x postinc neg slot=2", cat({{0x02, 0x08, 0x6B, 0x00}, le32(x_hash), {2, 0}})},
      // Names hash in CP932: 変数 is 95 CF 90 94.
      {"load.i _変数",
       cat({{0x02, 0x08, 0x60, 0x00}, le32(vostel::name_hash("_\x95\xCF\x90\x94")), {0, 0}})},
      // global 1<<5 | float 1<<8 | three indices 3<<11 = 0x1920.
      {"estp.sub.f @a#@GLOBAL idx=3", cat({{0xF9, 0x02, 0x20, 0x19}, le32(a_hash), {0, 0}})},
      {"load.i 0x0000ABCD flags=0x0040",
       {0x02, 0x08, 0x40, 0x00, 0xCD, 0xAB, 0x00, 0x00, 0x00, 0x00}},
      {".bytes 01 ff\n.u16 0x1234\n.i32 -2\n.f32 2",
       {0x01, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40}},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.source);
    // body_of strips the header, so each case states only its instruction bytes.
    EXPECT_EQ(body_of(assemble_ok(c.source)), c.body);
  }
}

TEST(VasmEncoding, HeaderCarriesEntryLinesAndFunctionTableInOrderOfAppearance) {
  const Bytes module = assemble_ok(
      ".lines 300\n.entry start\n.function $b@GLOBAL start\n"
      "  pop\n.function $a@GLOBAL\nstart:\n  ret\n");
  Bytes expected;
  const std::string magic("VostelObjV1.000\0", 16);
  expected.assign(magic.begin(), magic.end());
  // Entry 2 is where start falls after the two-byte pop; both functions begin at offset 2 and stay
  // in the order written, $b before $a; the body is the four bytes of pop and ret.
  for (const uint32_t v :
       {2u, 300u, 2u, vostel::name_hash("$b@GLOBAL"), 2u, vostel::name_hash("$a@GLOBAL"), 2u, 4u}) {
    append_u32(expected, v);
  }
  for (const uint8_t b : {0x2F, 0x08, 0x2B, 0x08}) expected.push_back(b);
  EXPECT_EQ(module, expected);

  // Overrides write what they are told, for hostile fixtures.
  const Bytes hostile =
      assemble_ok(".magic \"Bogus\"\n.entry none\n.function_count 1000\n.body_size 9\n  ret\n");
  // The magic is padded with zeros to 16 bytes and none gives 0xFFFFFFFF; the count says 1000
  // though no table follows, so the size field sits at 28 and claims 9 bytes over a body of 2, for
  // 16 + 4 + 4 + 4 + 4 + 2 = 34 bytes.
  EXPECT_EQ(std::string(hostile.begin(), hostile.begin() + 16),
            std::string("Bogus\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(vostel::load_u32le(&hostile[16]), 0xFFFFFFFFu);
  EXPECT_EQ(vostel::load_u32le(&hostile[24]), 1000u);
  EXPECT_EQ(vostel::load_u32le(&hostile[28]), 9u);
  EXPECT_EQ(hostile.size(), 34u);
}

TEST(VasmScramble, BodyIsXoredWithTheKeystreamAndReadBack) {
  std::string body_text;
  // 1500 body bytes outrun the 1024-byte keystream, so the check below sees it start over at index
  // 1024.
  for (int i = 0; i < 1500; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".bytes %02x\n", (i * 7 + 3) & 0xFF);
    body_text += buf;
  }
  const Bytes plain = assemble_ok(".lines 5\n" + body_text);
  const Bytes scrambled = assemble_ok(".lines 5\n.scrambled\n" + body_text);
  ASSERT_EQ(plain.size(), 32u + 1500u);
  ASSERT_EQ(scrambled.size(), plain.size());
  // Only the magic and the body change: bytes 16 to 31, the entry, lines, function count and body
  // size, are the same in both.
  EXPECT_EQ(std::string(scrambled.begin(), scrambled.begin() + 16),
            std::string("VostelObjX1.000\0", 16));
  EXPECT_TRUE(std::equal(plain.begin() + 16, plain.begin() + 32, scrambled.begin() + 16));
  const auto& key = vostel::module_keystream();
  for (size_t i = 0; i < 1500; ++i) {
    ASSERT_EQ(scrambled[32 + i], plain[32 + i] ^ key[i % 1024]) << i;
  }
  const Disassembled d = disassemble(scrambled);
  ASSERT_TRUE(d.ok);
  EXPECT_THAT(d.text, HasSubstr(".scrambled\n"));
  // The disassembler must read the scrambled body back and emit .scrambled, so that reassembly
  // scrambles it again into the same file.
  EXPECT_EQ(assemble_ok(d.text), scrambled);
}

struct DiagnosticCase {
  std::string source;
  int line;
  std::string fragment;
};

TEST(VasmDiagnostics, BadInputsAreReportedWithTheirLine) {
  // 4294967296 is one past the largest 32-bit value, 65536 one past a 16-bit line number, and
  // 32768 one past a signed 16-bit argument count, the kind the canonical text's callp -1 needs.
  const std::vector<DiagnosticCase> cases = {
      {"  frob 1", 1, "unknown mnemonic 'frob'"},
      {"\n  jmp nowhere", 2, "undefined label 'nowhere'"},
      {"a:\n  ret\na:", 3, "duplicate label 'a'"},
      {"9a: ret", 1, "bad label name"},
      {"  push.i", 1, "expected 1 operand"},
      {"  ret 1", 1, "unexpected operand"},
      {"  push.i 4294967296", 1, "out of range"},
      {"  push.i five", 1, "expected a number"},
      {"  push.f 1e40", 1, "out of range"},
      {"  line 65536", 1, "out of range"},
      {"  call $f@GLOBAL 32768", 1, "out of range"},
      {"  push.s \"\xF0\x9F\x98\x80\"", 1, "not encodable in CP932"},
      {"  push.s \"abc", 1, "unterminated string"},
      {"  push.s \"\\q\"", 1, "bad escape"},
      {"  push.s abc", 1, "quoted string"},
      {"  load.i 0x12345678", 1, "needs a scope"},
      {"  load.i $f@GLOBAL", 1, "needs a scope"},
      {"  load.i _x sideways", 1, "unknown modifier 'sideways'"},
      {"  load.i _x neg neg", 1, "given twice"},
      {"  load.i _x idx=4", 1, "out of range"},
      {"  load.i _x flags=1 neg", 1, "flags= cannot be combined"},
      {"  locals int quux", 1, "unknown type 'quux'"},
      {"  jmp 12", 1, "expected a label or @offset"},
      {"  jmp @-3000000000", 1, "jump offset out of range"},
      {".frob", 1, "unknown directive '.frob'"},
      {".entry none\n.entry @0", 2, ".entry given twice"},
      {".magic \"12345678901234567\"", 1, "longer than 16 bytes"},
      {".bytes 1g", 1, "bad byte '1g'"},
      {".function", 1, ".function expects a name"},
  };
  for (const DiagnosticCase& c : cases) {
    SCOPED_TRACE(c.source);
    const Assembled a = assemble(c.source);
    EXPECT_FALSE(a.ok);
    // A failed assembly returns no bytes at all, so nothing partial can be written out.
    EXPECT_TRUE(a.bytes.empty());
    ASSERT_FALSE(a.errors.empty());
    EXPECT_EQ(a.errors[0].line, c.line);
    EXPECT_THAT(a.errors[0].message, HasSubstr(c.fragment));
  }
}

TEST(VasmDiagnostics, EveryBadLineIsReportedInLineOrder) {
  const Assembled a = assemble("  jmp missing\n  ret\n  push.i x\n  ret\n  frob\n");
  ASSERT_EQ(a.errors.size(), 3u);
  EXPECT_EQ(a.errors[0].line, 1);
  EXPECT_EQ(a.errors[1].line, 3);
  EXPECT_EQ(a.errors[2].line, 5);
}

TEST(VasmHostile, BrokenHeadersAreRefused) {
  // The good module is 42 bytes: 28 of magic, entry, lines and count, one 8-byte table entry, the
  // body size at 36 and the two-byte ret.
  const Bytes good = assemble_ok(".function $f@GLOBAL\n  ret\n");
  struct Case {
    std::string name;
    Bytes bytes;
    std::string fragment;
  };
  Bytes many_functions = good;
  // These two bytes turn the count of 1 into 0x7F0000FF, a table far longer than the file.
  many_functions[24] = 0xFF;
  many_functions[27] = 0x7F;
  Bytes long_body = good;
  // Byte 36 is the low byte of the body size; 3 claims one byte more than the ret present.
  long_body[36] = 3;
  Bytes bad_magic = good;
  bad_magic[15] = '!';
  // Cutting at 38 leaves only two of the four body size bytes that start at 36.
  const std::vector<Case> cases = {
      {"empty", {}, "truncated"},
      {"short header", Bytes(good.begin(), good.begin() + 20), "truncated"},
      {"no body size", Bytes(good.begin(), good.begin() + 38), "truncated"},
      {"bad magic", bad_magic, "bad magic"},
      {"function count past the end", many_functions, "function table"},
      {"body size past the end", long_body, "body runs past"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Disassembled d = disassemble(c.bytes);
    EXPECT_FALSE(d.ok);
    EXPECT_THAT(d.error, HasSubstr(c.fragment));
  }
}

TEST(VasmHostile, UndecodableBodyBytesComeOutRaw) {
  struct Case {
    Bytes body;
    std::string expected;
  };
  // The first case is a ret and then push.i with two of its four operand bytes. In the jump case
  // the first jmp ends at 6 and stores -3, landing at 3 inside itself; the second ends at 12 and
  // stores 0x7FFFFFFF, landing at 2147483659; neither can have a label, so both print as @offsets.
  const std::vector<Case> cases = {
      // Truncated operand at the end of the body.
      {{0x2B, 0x08, 0x00, 0x08, 0x05, 0x00}, "  ret\n  .bytes 00 08 05 00\n"},
      // Unknown opcode between instructions.
      {{0x34, 0x12, 0x2B, 0x08}, "  .bytes 34 12\n  ret\n"},
      // A string longer than the body, a table longer than the body.
      {{0x01, 0x08, 0xFF, 0xFF, 'a'}, "  .bytes 01 08 ff ff 61\n"},
      {{0x50, 0x08, 0xFF, 0xFF, 0x00}, "  .bytes 50 08 ff ff 00\n"},
      // Jumps into an instruction and far outside the body.
      {{0x2C, 0x08, 0xFD, 0xFF, 0xFF, 0xFF, 0x2C, 0x08, 0xFF, 0xFF, 0xFF, 0x7F},
       "  jmp @3\n  jmp @2147483659\n"},
  };
  for (const Case& c : cases) {
    const Bytes module = module_with_body(c.body);
    const Disassembled d = disassemble(module);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.expected);
    EXPECT_EQ(assemble_ok(d.text), module);
  }
}

TEST(VasmHostile, MutatedModulesNeverBreakTheRoundTrip) {
  const Bytes seed = assemble_ok(kCanonical);
  std::mt19937 rng(12345);
  int decoded = 0;
  for (int round = 0; round < 1000; ++round) {
    Bytes m = seed;
    // Each round makes one to eight edits, each replacing, deleting or inserting one byte at a
    // random place, so lengths and offsets fall out of step with the header.
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % m.size();
      switch (rng() % 3) {
        case 0:
          m[at] = static_cast<uint8_t>(rng());
          break;
        case 1:
          m.erase(m.begin() + static_cast<long>(at));
          break;
        default:
          m.insert(m.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
      }
    }
    const Disassembled d = disassemble(m);
    // A refused module is acceptable; only one the disassembler accepts must round-trip byte for
    // byte.
    if (!d.ok) continue;
    ++decoded;
    const Assembled a = assemble(d.text);
    ASSERT_TRUE(a.ok) << round << "\n" << d.text;
    // Bytes past the declared body are kept as the trailer, so the file comes back whole.
    ASSERT_EQ(a.bytes, m) << round;
  }
  // Most mutations keep a readable header; the rest must merely be refused.
  EXPECT_GT(decoded, 300);
}

TEST(VasmNames, TablesNameHashesAndRefuseUnwritableNames) {
  const Bytes module = assemble_ok(
      ".function $main@GLOBAL\n  sys wait 1\n  load.i @M_x@GLOBAL\n  call $main@GLOBAL 0\n");
  NameTable names;
  // Only wait and @M_x@GLOBAL are known, so $main@GLOBAL prints as its hash both as the function
  // name and as the call target.
  EXPECT_TRUE(names.add_builtin("wait"));
  EXPECT_TRUE(names.add("@M_x@GLOBAL"));
  char main_hash[16];
  std::snprintf(main_hash, sizeof main_hash, "0x%08X", vostel::name_hash("$main@GLOBAL"));
  const Disassembled partly = disassemble(module, &names);
  ASSERT_TRUE(partly.ok);
  EXPECT_EQ(partly.text, ".function " + std::string(main_hash) +
                             "\n  sys wait 1\n  load.i @M_x@GLOBAL\n  call " + main_hash + " 0\n");

  NameTable listed;
  const std::vector<int> refused =
      listed.add_list("$main@GLOBAL ; a function\n\n  wait\nbad name\n0x1234\n変数\n");
  EXPECT_EQ(refused, (std::vector<int>{4, 5}));
  const Disassembled named = disassemble(module, &listed);
  EXPECT_THAT(named.text, HasSubstr(".function $main@GLOBAL\n"));
  EXPECT_THAT(named.text, HasSubstr("sys wait 1"));
  EXPECT_TRUE(listed.builtin(*builtin_hash("変数")));

  // A name not in CP932 or with a blank cannot be written as an operand.
  NameTable refusing;
  EXPECT_FALSE(refusing.add("_\xF0\x9F\x98\x80"));
  EXPECT_FALSE(refusing.add("_a b"));
  EXPECT_FALSE(refusing.add(""));
  // A scoped name is refused as a built-in, and after every refusal the table is still empty.
  EXPECT_FALSE(refusing.add_builtin("$full@GLOBAL"));
  EXPECT_TRUE(refusing.empty());
}

TEST(VasmCli, AssemblesDisassemblesAndReportsByExitCode) {
  const vostel::test::TempDir dir;
  const std::string source = dir / "start.vasm";
  vostel::test::write_file(source, std::string_view(".function $main@GLOBAL\n  ret\n"));
  // Given only a source path, the tool writes start.mjo beside it, read back just below.
  EXPECT_EQ(vostel::test::run_program(VASM_BINARY, {source}), 0);
  const Bytes expected = assemble_ok(".function $main@GLOBAL\n  ret\n");
  EXPECT_EQ(vostel::test::read_file(dir / "start.mjo"),
            std::string(expected.begin(), expected.end()));

  std::string text;
  // Passing the source as --names lets the disassembler print $main@GLOBAL instead of its hash.
  EXPECT_EQ(
      vostel::test::run_program(VASM_BINARY, {"-d", dir / "start.mjo", "--names", source}, &text),
      0);
  EXPECT_EQ(text, ".function $main@GLOBAL\n  ret\n");

  const std::string bad = dir / "bad.vasm";
  vostel::test::write_file(bad, std::string_view("  ret\n  frob\n"));
  EXPECT_EQ(vostel::test::run_program(VASM_BINARY, {"-o", dir / "out.mjo", bad}), 1);
  EXPECT_FALSE(vostel::test::file_exists(dir / "out.mjo"));
  // Disassembling a text source fails with 1, while a bare call is a usage error with 2 and --help
  // exits with 0.
  EXPECT_EQ(vostel::test::run_program(VASM_BINARY, {"-d", source}), 1);
  EXPECT_EQ(vostel::test::run_program(VASM_BINARY, {}), 2);
  EXPECT_EQ(vostel::test::run_program(VASM_BINARY, {"--help"}), 0);
}

}  // namespace
}  // namespace vasm
