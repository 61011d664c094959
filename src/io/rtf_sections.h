// Section values the RTF reader and writer share: page frame bits and column flags.
#pragma once

#include <cstdint>

namespace lumvex {

// Bits of TQzRTFSectionProps::FPageFrame: the frame drawn around pages and its sides.
inline constexpr std::uint32_t qzpag_Enabled = 1;
inline constexpr std::uint32_t qzpag_Header = 2;   // the frame encloses the header
inline constexpr std::uint32_t qzpag_Footer = 4;   // the frame encloses the footer
inline constexpr std::uint32_t qzpag_Top = 8;
inline constexpr std::uint32_t qzpag_Bottom = 16;
inline constexpr std::uint32_t qzpag_Left = 32;
inline constexpr std::uint32_t qzpag_Right = 64;

// QzAT_COLFLAGS bit: a line is drawn between the columns.
inline constexpr int qzcolLineBetween = 1;

// Name of the source of the automatic footnote number (a "SYMBOL" text object).
inline constexpr char16_t kFootnoteNumberSource[] = u"FOOTNR";

}  // namespace lumvex
