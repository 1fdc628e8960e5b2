#pragma once
// The dashboard's page and its files, built into the binary from dashboard/assets.
//
// index.html is the page at kPagePath; every other file is served at kPagePath + "/" + name.
// The page names its files as "{{name}}"; each is replaced by the file's address with a
// version (?v=<digest of its bytes>), so a file may be cached for good while the page itself
// is revalidated on every load: a new build is picked up at once, an old tab keeps working.

#include <string>
#include <string_view>
#include <vector>

namespace Reporting {

// One file as built into the binary.
struct EmbeddedFile {
    std::string_view name;  // relative to the assets folder, e.g. "dashboard.js"
    std::string_view bytes;
};

// One file ready to serve.
struct DashboardAsset {
    std::string path;         // e.g. "/dashboard/dashboard.js"
    std::string contentType;  // with a charset for text
    std::string body;
    std::string etag;  // quoted digest of body
    std::string cacheControl;
};

class DashboardAssets {
  public:
    static constexpr const char* kPagePath = "/dashboard";
    static constexpr const char* kPageFile = "index.html";
    // Nothing from another host, no inline script or style, no framing, no plug-ins, and no
    // form submission at all: the page's script handles its forms, and a form the browser
    // sent by itself (the script not running) would put what was typed into a URL.
    static constexpr const char* kContentSecurityPolicy =
        "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
        "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

    // The files built into this binary.
    [[nodiscard]] static const DashboardAssets& Builtin();
    // The servable form of `files`; one of them must be kPageFile.
    [[nodiscard]] static DashboardAssets From(const std::vector<EmbeddedFile>& files);

    // The file served at `path`, or null.
    [[nodiscard]] const DashboardAsset* Find(std::string_view path) const noexcept;
    [[nodiscard]] const std::vector<DashboardAsset>& All() const noexcept { return assets_; }

    // The content type of a file name, by its extension.
    [[nodiscard]] static std::string ContentType(std::string_view name);

  private:
    // Generated at build time from the assets folder.
    [[nodiscard]] static const std::vector<EmbeddedFile>& EmbeddedFiles();

    std::vector<DashboardAsset> assets_;
};

}  // namespace Reporting
