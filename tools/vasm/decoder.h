// Reading a module file for the disassembler: the header checked against the file's size, and
// the body cut into instructions. Everything is bounds-checked; bytes that are no whole
// instruction become raw runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vasm/opcodes.h"
#include "vasm/operands.h"

namespace vasm {

struct ModuleImage {
  bool scrambled = false;
  int32_t entry = -1;
  uint32_t lines = 0;
  struct Function {
    uint32_t hash = 0;
    uint32_t offset = 0;
  };
  std::vector<Function> functions;
  std::vector<uint8_t> body;         // unscrambled
  std::span<const uint8_t> trailer;  // bytes after the body
};

// False with `error` when the file is not a module or its header reaches past its end.
bool read_module(std::span<const uint8_t> file, ModuleImage& out, std::string& error);

struct Item {
  uint32_t offset = 0;
  uint32_t size = 0;
  const OpInfo* info = nullptr;  // nullptr: raw bytes
  uint32_t word = 0;             // int, float bits, hash or line
  uint32_t cache = 0;            // script calls
  int32_t count = 0;             // argument count of calls
  Triple triple;
  std::span<const uint8_t> bytes;  // string, text or type bytes
  std::vector<int64_t> targets;    // body offsets jumped to (may lie outside the body)
};

// In body order; consecutive undecodable bytes form one raw item.
std::vector<Item> decode_body(std::span<const uint8_t> body);

}  // namespace vasm
