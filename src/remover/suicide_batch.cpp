/*
 * Builds the self-deleting batch text line by line. A retry loop deletes the program until its
 * file is gone, then the folders, the batch and its pif shortcut are removed. Every path is
 * double-quoted, and every line ends in CR LF.
 */
#include "remover/suicide_batch.h"

#include "common/sjis.h"

namespace vostel {
namespace {

std::string line(std::string_view command, std::string_view path) {
  return std::string(command) + " \"" + std::string(path) + "\"\r\n";
}

// The batch's path with its extension replaced by "pif": the shortcut Windows may have made for
// it.
std::string pif_of(std::string_view batch) {
  const std::string_view name = sjis_file_part(batch);
  const size_t dot = sjis_find_last(name, '.');
  // The stem is the offset of the file part plus the dot's position within it, or the file part's
  // whole length when there is no dot. Example: "C:\g\x.bat" is 10 bytes, its file part "x.bat" is
  // 5 bytes and the dot is at 1, so stem = 10 - 5 + 1 = 6, keeping "C:\g\x" before ".pif" is
  // added.
  const size_t stem =
      batch.size() - name.size() + (dot == std::string_view::npos ? name.size() : dot);
  return std::string(batch.substr(0, stem)) + ".pif";
}

}  // namespace

std::string suicide_batch_text(std::string_view program, std::string_view game_folder,
                               std::optional<std::string_view> parent, std::string_view batch) {
  std::string text = ":retry\r\n";
  text += line("del", program);
  text += "if exist \"" + std::string(program) + "\" goto retry\r\n";
  text += line("rd", game_folder);
  if (parent) text += line("rd", *parent);
  text += line("del", batch);
  text += line("del", pif_of(batch));
  return text;
}

}  // namespace vostel
