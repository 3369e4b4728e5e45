// The page's sources, built into the runner: the build writes them from
// tools/orvik/chart/page/ and from the charting library in its
// node_modules/ (scripts/make_page_assets).
#ifndef ORVIK_TOOLS_ORVIK_CHART_PAGE_ASSETS_H_
#define ORVIK_TOOLS_ORVIK_CHART_PAGE_ASSETS_H_

#include <string_view>

namespace orvik::cli {

extern const std::string_view kPageTemplate;  // page.html, with @@NAME@@ marks
extern const std::string_view kPageStyle;     // page.css
extern const std::string_view kPageScript;    // page.js
extern const std::string_view kChartLibrary;  // the library's standalone production build
extern const std::string_view kChartLibraryVersion;
extern const std::string_view kChartLibraryLicense;  // its LICENSE (and NOTICE, when it has one)

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_PAGE_ASSETS_H_
