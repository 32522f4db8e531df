// vasm: assembles a script module from text, or disassembles one back to text.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "vasm/vasm.h"

namespace {

// Parses the command line into Options, then takes one of two paths. Assembly reads the text,
// prints every diagnostic from vasm::assemble as FILE:LINE: message, and writes the module
// atomically only when the result is ok. Disassembly first loads every --names file into one
// NameTable, then decodes the module and prints the text or writes it atomically to -o. After
// argument parsing every failure exits with kExitErrors; a rejected command line exits with
// kExitUsage and prints the usage text on standard error.
constexpr int kExitOk = 0;
constexpr int kExitErrors = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: vasm [-o OUT.mjo] IN.vasm      assemble (default output: IN with .mjo)\n"
    "       vasm -d IN.mjo [--names FILE]  disassemble to standard output\n"
    "       vasm --help\n"
    "\n"
    "--names FILE  names to print instead of hashes: an assembly source (.vasm), whose names\n"
    "              are collected, or a list with one name a line (a full name such as\n"
    "              $main@GLOBAL or _x, or a built-in's short name). May be repeated.\n"
    "Exit codes: 0 done, 1 errors (printed as FILE:LINE: message), 2 usage.\n";

struct Options {
  bool disassemble = false;
  bool help = false;
  std::string input;
  std::string output;
  std::vector<std::string> name_files;
};

// Options may come in any order, and the first word not starting with '-' becomes the input. A
// second such word, a lone "-", or a trailing -o or --names with no value falls through to the
// final branch and rejects the whole line. Example: "vasm a.vasm b.vasm" gives nullopt.
std::optional<Options> parse_args(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "-d") {
      o.disassemble = true;
    } else if (arg == "-o" && has_value) {
      o.output = argv[++i];
    } else if (arg == "--names" && has_value) {
      o.name_files.push_back(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && o.input.empty()) {
      o.input = arg;
    } else {
      return std::nullopt;
    }
  }
  // --help needs no input, so "vasm --help" succeeds alone; any other run without an input is a
  // usage error.
  if (!o.help && o.input.empty()) return std::nullopt;
  // Name files are only used when disassembling, so "vasm --names n.txt a.vasm" is refused.
  if (!o.disassemble && !o.name_files.empty()) return std::nullopt;
  return o;
}

// Binary mode passes the bytes through unchanged; nullopt when the file cannot be opened or the
// read hits a stream error.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

// Replaces the extension of the last path component with .mjo, or appends .mjo when there is none:
// "dir/a.vasm" gives "dir/a.mjo", while "dir.v/a" gives "dir.v/a.mjo" because that dot lies before
// the last slash.
std::string default_output(const std::string& input) {
  const size_t slash = input.find_last_of('/');
  const size_t dot = input.find_last_of('.');
  const bool has_extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? input.substr(0, dot) : input) + ".mjo";
}

// Case-sensitive; a name file matched here is read as assembly source instead of as a name list.
bool ends_with_vasm(const std::string& path) {
  return path.size() >= 5 && path.compare(path.size() - 5, 5, ".vasm") == 0;
}

int assemble_file(const Options& o) {
  const auto source = read_file(o.input);
  if (!source) {
    std::cerr << o.input << ": cannot read\n";
    return kExitErrors;
  }
  const vasm::Assembled result = vasm::assemble(*source);
  // Diagnostics are printed even when the result is ok, but no output file is written unless ok is
  // set.
  for (const vasm::Diagnostic& d : result.errors) {
    std::cerr << o.input << ":" << d.line << ": " << d.message << "\n";
  }
  if (!result.ok) return kExitErrors;
  const std::string output = o.output.empty() ? default_output(o.input) : o.output;
  std::string error;
  if (!vostel::write_file_atomic(output, result.bytes, &error)) {
    std::cerr << output << ": " << error << "\n";
    return kExitErrors;
  }
  return kExitOk;
}

// A .vasm file is scanned for the names its source uses and merged in. Any other file is a name
// list whose refused lines only produce warnings. Only an unreadable file returns false.
bool load_names(const std::string& path, vasm::NameTable& names) {
  const auto text = read_file(path);
  if (!text) {
    std::cerr << path << ": cannot read\n";
    return false;
  }
  if (ends_with_vasm(path)) {
    names.merge(vasm::collect_names(*text));
    return true;
  }
  for (const int line : names.add_list(*text)) {
    std::cerr << path << ":" << line << ": name cannot be written as an operand (ignored)\n";
  }
  return true;
}

int disassemble_file(const Options& o) {
  vasm::NameTable names;
  // All name files load before the module is read, so a bad name file stops the run before any
  // decoding.
  for (const std::string& path : o.name_files) {
    if (!load_names(path, names)) return kExitErrors;
  }
  const auto module = read_file(o.input);
  if (!module) {
    std::cerr << o.input << ": cannot read\n";
    return kExitErrors;
  }
  // The module string is viewed in place as bytes, so it must stay alive while disassemble runs.
  const auto* data = reinterpret_cast<const uint8_t*>(module->data());
  const vasm::Disassembled result = vasm::disassemble({data, module->size()}, &names);
  if (!result.ok) {
    std::cerr << o.input << ": " << result.error << "\n";
    return kExitErrors;
  }
  if (o.output.empty()) {
    std::cout << result.text;
    // A failed write to standard output surfaces at the flush and turns into an error exit.
    return std::cout.flush() ? kExitOk : kExitErrors;
  }
  std::string error;
  const auto* text = reinterpret_cast<const uint8_t*>(result.text.data());
  // -o also applies when disassembling, writing the text atomically instead of printing it.
  if (!vostel::write_file_atomic(o.output, {text, result.text.size()}, &error)) {
    std::cerr << o.output << ": " << error << "\n";
    return kExitErrors;
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_args(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  if (options->help) {
    std::cout << kUsage;
    return kExitOk;
  }
  // Help was handled above, so only the two working modes remain.
  return options->disassemble ? disassemble_file(*options) : assemble_file(*options);
}
