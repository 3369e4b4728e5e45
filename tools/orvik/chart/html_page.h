// The interactive chart page: one self-contained HTML file that holds the
// charting library, the page's own script and style, and the bars and
// function texts (PageDataJson, gzip-compressed and in base64, which the
// page unpacks with the browser's DecompressionStream). It loads nothing:
// every script, style and font it uses is inside it.
#ifndef ORVIK_TOOLS_ORVIK_CHART_HTML_PAGE_H_
#define ORVIK_TOOLS_ORVIK_CHART_HTML_PAGE_H_

#include <string>
#include <string_view>

#include "tools/orvik/chart/page_data.h"

namespace orvik::cli {

// The page of d. The same d gives the same bytes on every build.
// REQUIRES: what PageDataJson requires. zlib out of memory: CommandError.
std::string RenderHtmlPage(const PageData& d);

// Appends text with &, <, > and " written as HTML entities.
void AppendHtmlEscaped(std::string& out, std::string_view text);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_HTML_PAGE_H_
