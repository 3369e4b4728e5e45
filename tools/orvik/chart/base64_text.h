// Base64 text of bytes, for binary data inside an HTML page.
#ifndef ORVIK_TOOLS_ORVIK_CHART_BASE64_TEXT_H_
#define ORVIK_TOOLS_ORVIK_CHART_BASE64_TEXT_H_

#include <string>
#include <string_view>

namespace orvik::cli {

// Appends the standard base64 alphabet's text of bytes (RFC 4648, with '='
// padding, no line breaks): 4 characters for every 3 bytes begun.
void AppendBase64(std::string& out, std::string_view bytes);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_BASE64_TEXT_H_
