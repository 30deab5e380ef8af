#pragma once

// The fixed parts of trace's page (HtmlReport.h): everything before its data, the head with
// the style and the body's skeleton; and everything after it, the script that draws the
// page from the data. Plain HTML, CSS and JavaScript, written here, with nothing to fetch:
// the page's Content-Security-Policy allows no source but its own inline ones.

namespace zemril_trace {

extern const char kHtmlPageStart[];
extern const char kHtmlPageEnd[];

}  // namespace zemril_trace
