// Writers of the engine's own picture formats, RCT and RC8: the test fixtures and the demo's
// pictures are made with them. Two levels: the code writers put one literal run or one
// back-reference into a stream exactly as asked (tests use them to reach every code of the
// formats), and the encoders search each position for the longest back-reference the format can
// express and write a whole file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vostel::picenc {

// Longest runs one code can carry.
inline constexpr uint32_t kRctLiteralMax = 65535 + 128;  // pixels
inline constexpr uint32_t kRctCopyMax = 65535 + 4;       // pixels
inline constexpr uint32_t kRc8LiteralMax = 65535 + 128;  // indices
inline constexpr uint32_t kRc8CopyMin = 3;
inline constexpr uint32_t kRc8CopyMax = 65535 + 10;

// Distances of the copy codes, in pixels before the output position, for a picture `width`
// pixels wide: 32 for RCT, 16 for RC8.
int64_t rct_distance(uint32_t index, int64_t width);
int64_t rc8_distance(uint32_t index, int64_t width);

// Appends literal codes for these pixels (3 bytes each for RCT, 1 for RC8), split into as few
// codes as the format allows.
void rct_put_literal(std::vector<uint8_t>& data, std::span<const uint8_t> bgr);
void rc8_put_literal(std::vector<uint8_t>& data, std::span<const uint8_t> indices);
// Appends copy codes repeating `count` pixels from distance `index`, split as needed (each RC8
// piece must be at least kRc8CopyMin long, so an RC8 count must not leave a shorter rest).
void rct_put_copy(std::vector<uint8_t>& data, uint32_t index, uint64_t count);
void rc8_put_copy(std::vector<uint8_t>& data, uint32_t index, uint64_t count);

// Whole files around compressed data (the first pixel included in `data`, as the formats want).
// A non-empty `base_name` makes an RCT difference picture naming that file.
std::vector<uint8_t> rct_file(uint32_t width, uint32_t height, std::span<const uint8_t> data,
                              const std::string& base_name = {});
std::vector<uint8_t> rc8_file(uint32_t width, uint32_t height,
                              const std::array<uint8_t, 768>& palette,
                              std::span<const uint8_t> data);

// The compressed data of a picture (packed rows, no padding), searched greedily.
std::vector<uint8_t> rct_compress(uint32_t width, uint32_t height, std::span<const uint8_t> bgr);
std::vector<uint8_t> rc8_compress(uint32_t width, uint32_t height,
                                  std::span<const uint8_t> indices);

// Whole files: compressed data with their header.
std::vector<uint8_t> rct_encode(uint32_t width, uint32_t height, std::span<const uint8_t> bgr,
                                const std::string& base_name = {});
std::vector<uint8_t> rc8_encode(uint32_t width, uint32_t height,
                                const std::array<uint8_t, 768>& palette,
                                std::span<const uint8_t> indices);

// The grey ramp: entry i is (i, i, i). Alpha companions are stored with it.
std::array<uint8_t, 768> grey_palette();

}  // namespace vostel::picenc
