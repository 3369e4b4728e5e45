/*
 * Builds the chart page as one string. RenderHtmlPage turns the page data into JSON, compresses
 * it, encodes it as base64, and then copies the template through, putting the assets and the
 * encoded data in place of its marks. Title and license pass through AppendHtmlEscaped first,
 * while style, library and script go in as they are.
 */
#include "tools/orvik/chart/html_page.h"

#include <stddef.h>

#include "tools/orvik/chart/base64_text.h"
#include "tools/orvik/chart/page_assets.h"
#include "tools/orvik/output/gzip_stream.h"

namespace orvik::cli {

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  // One pass over the input, so the & of an entity just written isn't escaped again.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

std::string RenderHtmlPage(const PageData& d) {
  std::string packed;
  {
    // Both calls append to packed, so the encoding below must wait until Finish has run.
    GzipStream gzip;
    gzip.Add(PageDataJson(d), &packed);
    gzip.Finish(&packed);
  }
  std::string data;
  AppendBase64(data, packed);
  std::string title;
  AppendHtmlEscaped(title, d.title);
  std::string license;
  AppendHtmlEscaped(license, kChartLibraryLicense);

  // Each @@NAME@@ of the template is replaced once; the inserted text is
  // not searched again, so a mark inside the library or the data stays.
  const std::pair<std::string_view, std::string_view> kMarks[] = {
      {"TITLE", title},
      {"STYLE", kPageStyle},
      {"LIBRARY_VERSION", kChartLibraryVersion},
      {"LIBRARY_LICENSE", license},
      {"LIBRARY", kChartLibrary},
      {"DATA", data},
      {"SCRIPT", kPageScript}};
  std::string page;
  page.reserve(kPageTemplate.size() + kChartLibrary.size() + data.size() + license.size() + 65536);
  size_t at = 0;
  while (at < kPageTemplate.size()) {
    const size_t open = kPageTemplate.find("@@", at);
    if (open == std::string_view::npos) break;
    const size_t close = kPageTemplate.find("@@", open + 2);
    // A "@@" without a partner ends the search; the append after the loop then copies it with the
    // rest of the template.
    if (close == std::string_view::npos) break;
    const std::string_view name = kPageTemplate.substr(open + 2, close - open - 2);
    page.append(kPageTemplate.substr(at, open - at));
    bool found = false;
    for (const auto& [mark, text] : kMarks) {
      if (mark == name) {
        page.append(text);
        found = true;
      }
    }
    // An unknown name is written back with its marks.
    if (!found) page.append(kPageTemplate.substr(open, close + 2 - open));
    at = close + 2;
  }
  page.append(kPageTemplate.substr(at));
  return page;
}

}  // namespace orvik::cli
