/*
 * Finds, decodes and caches the engine's pictures, telling formats apart by extension: PNG, RCT
 * and, for anything else, RC8. image_find picks the file a base name refers to. image_load and
 * image_load_shared try the decoded-picture cache before decoding, and image_size answers from the
 * cache, the PNG memo or a header memo. A PNG is decoded once into a memo of a colour page and an
 * alpha page, so B.png and its alpha name B_ share one decode. An RCT may be a difference picture
 * rebuilt over a base picture, and a stack of names being decoded guards against loops.
 */
#include "graphics/images.h"

#include <algorithm>
#include <utility>

#include "common/sjis.h"
#include "graphics/picture_decode.h"
#include "graphics/png_image.h"

namespace vostel {
namespace {

// Longest file name the engine's 260-byte name buffers hold.
constexpr size_t kFileNameMax = 259;

bool ends_with_underscore(std::string_view base) { return !base.empty() && base.back() == '_'; }

// The extension as the loaders tell formats apart: lower case, with its dot.
std::string extension_of(std::string_view file) {
  return sjis_to_lower(sjis_extension(sjis_file_part(file)));
}

// The PNG file that holds a picture: B_ names the alpha channel of B.png.
std::string png_file_of(std::string_view file) {
  std::string base = picture_base_name(file);
  // Example: face_ and face_.rct both give face.png.
  if (ends_with_underscore(base)) base.pop_back();
  return base + ".png";
}

void png_memo_clear(ImageContext& c) {
  PngMemo& memo = c.images.png;
  // The memo's pages are persistent, so they are freed here before another file replaces them.
  if (memo.full) page_free(c.pages, memo.full, true);
  if (memo.alpha) page_free(c.pages, memo.alpha, true);
  memo.full = memo.alpha = 0;
}

// Decodes the PNG file into the memo unless it holds that file already.
PngMemo& png_memo_load(ImageContext& c, std::string_view png_file) {
  PngMemo& memo = c.images.png;
  // The name is set before decoding, so a PNG that failed stays remembered with no pages and is
  // not read again until another PNG is asked for.
  if (!memo.name.empty() && sjis_equal_nocase(memo.name, png_file)) return memo;
  png_memo_clear(c);
  memo.name = sjis_to_upper(png_file);
  const auto bytes = c.files.read(png_file, kPictureFileLimit);
  // This is the reason reported when the read yields no bytes; a failed decode is given the chance
  // to replace it.
  std::string why = "the file is too large";
  const auto picture = bytes ? png_decode(*bytes, &why) : std::nullopt;
  if (!picture) {
    c.files.warn("PNG [" + std::string(png_file) + "]: " + why);
    c.files.png_failed();
    return memo;
  }
  const auto w = static_cast<int32_t>(picture->width);
  const auto h = static_cast<int32_t>(picture->height);
  memo.full = picture_page_from_packed(c.pages, c.files, w, h, false, true, picture->bgr);
  // An alpha page is made only when the colour page exists and the PNG has an alpha channel;
  // otherwise memo.alpha stays 0.
  if (memo.full && picture->has_alpha) {
    memo.alpha = picture_page_from_packed(c.pages, c.files, w, h, true, true, picture->alpha);
  }
  return memo;
}

// The memo's page for a PNG picture name: the alpha page for B_, else the full-colour page.
int32_t png_page(ImageContext& c, std::string_view file) {
  const PngMemo& memo = png_memo_load(c, png_file_of(file));
  // The handle is the memo's own persistent page, not a copy.
  return ends_with_underscore(picture_base_name(file)) ? memo.alpha : memo.full;
}

void remember_header(ImageContext& c, std::string_view file, std::span<const uint8_t> bytes) {
  if (const auto header = picture_header_read(bytes)) {
    c.images.header = {std::string(file), *header};
  } else {
    // An unreadable header clears the memo, so image_size then reports no size for that file.
    c.images.header = {};
  }
}

// Marks a difference picture as being decoded for as long as it is.
class DecodingGuard {
 public:
  // The name pushed is the picture whose base is being loaded; the destructor pops it, so nested
  // difference loads leave a stack of the chain in progress.
  DecodingGuard(Images& images, std::string_view file) : images_(images) {
    images_.decoding.push_back(sjis_to_upper(file));
  }
  ~DecodingGuard() { images_.decoding.pop_back(); }
  DecodingGuard(const DecodingGuard&) = delete;
  DecodingGuard& operator=(const DecodingGuard&) = delete;

 private:
  Images& images_;
};

bool is_being_decoded(const Images& images, std::string_view file) {
  return std::any_of(images.decoding.begin(), images.decoding.end(),
                     [&](const std::string& name) { return sjis_equal_nocase(name, file); });
}

void apply_difference(ImageContext& c, std::string_view file, Page& picture,
                      const std::string& base) {
  if (!c.files.exists(base)) {
    c.files.missing_base(base);
    return;
  }
  // A base already on the stack, the picture itself, or a chain kDifferenceDepthMax deep is
  // reported as a loop and not applied, which ends recursion through image_load_shared.
  if (is_being_decoded(c.images, base) || sjis_equal_nocase(base, file) ||
      c.images.decoding.size() >= kDifferenceDepthMax) {
    c.files.base_loop(base);
    return;
  }
  const DecodingGuard guard(c.images, file);
  // The base comes from the cache when it can; the SharedPicture pins a cached page or owns a
  // fresh one until the end of this scope.
  const SharedPicture shared = image_load_shared(c, base);
  if (const Page* b = shared.page()) picture_apply_difference(picture, *b);
}

int32_t decode_rct(ImageContext& c, std::string_view file) {
  const auto bytes = c.files.read(file, kPictureFileLimit);
  if (!bytes) return 0;
  // Remembering the header lets image_size answer for this file later without reading it again.
  remember_header(c, file, *bytes);
  const DecodedPicture decoded = picture_decode_rct(c.pages, c.files, file, *bytes);
  if (decoded.page && !decoded.difference_base.empty()) {
    // The difference is applied in place to the page just decoded; a missing or looping base
    // leaves that page as it was decoded.
    apply_difference(c, file, *page_find(c.pages, decoded.page), decoded.difference_base);
  }
  return decoded.page;
}

int32_t decode_rc8(ImageContext& c, std::string_view file) {
  const auto bytes = c.files.read(file, kPictureFileLimit);
  if (!bytes) return 0;
  remember_header(c, file, *bytes);
  return picture_decode_rc8(c.pages, c.files, file, *bytes).page;
}

// A new transient page decoded from the file, by its extension; 0 when it yields none.
int32_t decode_file(ImageContext& c, std::string_view file) {
  const std::string ext = extension_of(file);
  if (ext == ".png") {
    // The memo keeps its own pages, so the caller gets a transient duplicate; an alpha name whose
    // PNG has no alpha channel gives 0.
    const int32_t memo_page = png_page(c, file);
    const Page* page = page_find(c.pages, memo_page);
    return page ? page_duplicate(c.pages, *page, false) : 0;
  }
  if (ext == ".rct") return decode_rct(c, file);
  // Every extension other than .png and .rct is decoded as RC8.
  return decode_rc8(c, file);
}

// A cache hit: counted, and the entry moves to the front. nullptr on a miss.
const ImageCacheEntry* cache_lookup(ImageContext& c, const std::string& base) {
  ImageCache& cache = c.images.cache;
  // Every lookup counts as asked and only a hit counts as served, which is what
  // image_cache_hit_percent divides.
  ++cache.asked;
  ImageCacheEntry* entry = image_cache_find(cache, c.pages, base);
  if (!entry) return nullptr;
  ++cache.served;
  image_cache_touch(cache, *entry);
  return entry;
}

void cache_store(ImageContext& c, const std::string& base, int32_t handle) {
  if (const Page* page = page_find(c.pages, handle)) {
    image_cache_store(c.images.cache, c.pages, base, *page);
  }
}

}  // namespace

std::string picture_base_name(std::string_view name) {
  const std::string_view file = sjis_file_part(name);
  const std::string_view ext = sjis_extension(file);
  // A name with no extension keeps its whole file part.
  return std::string(file.substr(0, file.size() - ext.size()));
}

ImageFound image_find(ImageContext& c, std::string_view name) {
  Images& im = c.images;
  const std::string base = picture_base_name(name);
  // A repeat of the last base name found is answered from the memo without touching the files; a
  // failed search clears the memo.
  if (!im.last_base.empty() && sjis_equal_nocase(base, im.last_base)) return {true, im.last_file};
  auto found = [&](std::string file) {
    im.last_base = base;
    im.last_file = file;
    return ImageFound{true, std::move(file)};
  };
  // An empty base, or one too long to fit the name buffers with a four-byte extension, is treated
  // as not found.
  if (!base.empty() && base.size() + 4 <= kFileNameMax) {
    if (ends_with_underscore(base)) {
      const std::string png = png_file_of(base);
      // An alpha name counts as a PNG only when the PNG has an alpha channel, and finding that out
      // decodes it into the memo; otherwise the .rct and .rc8 forms are tried.
      if (c.files.exists(png) && png_memo_load(c, png).alpha) return found(base + ".png");
    } else if (c.files.exists(base + ".png")) {
      return found(base + ".png");
    }
    for (const char* ext : {".rct", ".rc8"}) {
      if (c.files.exists(base + ext)) return found(base + ext);
    }
  }
  im.last_base.clear();
  im.last_file.clear();
  return {false, base};
}

bool image_is_full_colour(ImageContext& c, std::string_view file) {
  const std::string base = picture_base_name(file);
  if (const ImageCacheEntry* e = image_cache_find(c.images.cache, c.pages, base)) {
    // A cached entry decides by its page's kind; otherwise the extension decides, and a PNG alpha
    // name counts as paletted.
    return !page_find(c.pages, e->page)->paletted;
  }
  const std::string ext = extension_of(file);
  if (ext == ".rct") return true;
  return ext == ".png" && !ends_with_underscore(base);
}

int32_t image_load(ImageContext& c, std::string_view file) {
  const std::string base = picture_base_name(file);
  if (const ImageCacheEntry* entry = cache_lookup(c, base)) {
    // A hit hands back a transient copy, so the cache's own page stays apart from the caller's.
    return page_duplicate(c.pages, *page_find(c.pages, entry->page), false);
  }
  const int32_t page = decode_file(c, file);
  // On a miss the decoded page goes to the caller, and the cache stores its own persistent copy of
  // it.
  if (page) cache_store(c, base, page);
  return page;
}

SharedPicture image_load_shared(ImageContext& c, std::string_view file) {
  const std::string base = picture_base_name(file);
  if (const ImageCacheEntry* entry = cache_lookup(c, base)) {
    // On a hit the caller shares the cache's own page, pinned so that later loads cannot evict it
    // while held.
    return SharedPicture(&c.images.cache, &c.pages, entry->page, true);
  }
  const int32_t page = decode_file(c, file);
  if (page) cache_store(c, base, page);
  // On a miss the SharedPicture owns the decoded transient page and frees it on release; the cache
  // keeps its own copy.
  return SharedPicture(&c.images.cache, &c.pages, page, false);
}

PictureSize image_size(ImageContext& c, std::string_view file) {
  auto size_of = [&](int32_t handle) {
    const Page* page = page_find(c.pages, handle);
    return page ? PictureSize{page->width, page->height} : PictureSize{};
  };
  const std::string base = picture_base_name(file);
  if (const ImageCacheEntry* e = image_cache_find(c.images.cache, c.pages, base)) {
    return size_of(e->page);
  }
  // For a PNG the size comes from its pages, so the whole file is decoded into the memo.
  if (extension_of(file) == ".png") return size_of(png_page(c, file));
  HeaderMemo& memo = c.images.header;
  // The header memo is keyed by the full file name; only a different file causes a read of the
  // first kRc8HeaderSize bytes.
  if (memo.name.empty() || !sjis_equal_nocase(memo.name, file)) {
    const auto head = c.files.read_head(file, kRc8HeaderSize);
    remember_header(c, file, head ? std::span<const uint8_t>(*head) : std::span<const uint8_t>());
  }
  if (memo.name.empty()) return {};
  return {static_cast<int32_t>(memo.header.width), static_cast<int32_t>(memo.header.height)};
}

SharedPicture::SharedPicture(ImageCache* cache, Pages* pages, int32_t page, bool cached)
    : cache_(cache), pages_(pages), page_(page), cached_(cached) {
  if (cached_ && page_) image_cache_pin(*cache_, page_);
}

SharedPicture::SharedPicture(SharedPicture&& other) noexcept
    : cache_(other.cache_), pages_(other.pages_), page_(other.page_), cached_(other.cached_) {
  // Zeroing the moved-from handle means its destructor releases nothing.
  other.page_ = 0;
}

SharedPicture& SharedPicture::operator=(SharedPicture&& other) noexcept {
  if (this != &other) {
    // The picture already held is released before the other one is taken over.
    release();
    cache_ = other.cache_;
    pages_ = other.pages_;
    page_ = other.page_;
    cached_ = other.cached_;
    other.page_ = 0;
  }
  return *this;
}

SharedPicture::~SharedPicture() { release(); }

Page* SharedPicture::page() const { return page_ && pages_ ? page_find(*pages_, page_) : nullptr; }

void SharedPicture::release() {
  if (!page_) return;
  if (cached_) {
    // Unpinning may evict entries that were kept only because of this pin.
    image_cache_unpin(*cache_, *pages_, page_);
  } else {
    page_free(*pages_, page_, true);
  }
  page_ = 0;
}

}  // namespace vostel
