// Rendering a formatted document to a PDF (one page per layout page) or to PNG files.
#pragma once

#include <cstdio>
#include <string>

namespace lumvex {

class TQzDocumentLayout;

struct TQzRenderOptions {
    int Dpi = 96;          // PNG resolution
    int FirstPage = 1;     // 1-based, inclusive
    int LastPage = 0;      // 0: the last page
    bool Timings = false;  // per-page paint times on the error stream
};

// Writes the pages to out (a .pdf file) with text and embedded fonts. False with a message on
// err when the file cannot be written.
bool QzRenderPdf(TQzDocumentLayout& layout, const std::string& out, const TQzRenderOptions& options, std::FILE* err);
// Writes one PNG per page: out without ".png" followed by "-N.png".
bool QzRenderPng(TQzDocumentLayout& layout, const std::string& out, const TQzRenderOptions& options, std::FILE* err);

}  // namespace lumvex
