// colors.cpp: ColorToRGB: system colours in the default Windows 10 theme.
// Needs: nothing beyond the framework.
//
//  [X] The 21 system colours clScrollBar (0) .. clBtnHighlight (20) by their index, as
//      GetSysColor gives them under the default theme; any other index: black.
//  [X] A colour that is not a system colour (high bit clear) comes back unchanged.
#include <vcl.h>

#include <cstdint>
#include <iterator>

namespace {

// GetSysColor's values under the default theme, 0x00BBGGRR, by system colour index.
constexpr TColor kSystemColors[] = {
    0xC8C8C8,  // clScrollBar          200, 200, 200
    0x000000,  // clBackground         the desktop: 0, 0, 0
    0xD1B499,  // clActiveCaption      153, 180, 209
    0xDBCDBF,  // clInactiveCaption    191, 205, 219
    0xF0F0F0,  // clMenu               240, 240, 240
    0xFFFFFF,  // clWindow             255, 255, 255
    0x646464,  // clWindowFrame        100, 100, 100
    0x000000,  // clMenuText
    0x000000,  // clWindowText
    0x000000,  // clCaptionText
    0xB4B4B4,  // clActiveBorder       180, 180, 180
    0xFCF7F4,  // clInactiveBorder     244, 247, 252
    0xABABAB,  // clAppWorkSpace       171, 171, 171
    0xD77800,  // clHighlight          0, 120, 215
    0xFFFFFF,  // clHighlightText
    0xF0F0F0,  // clBtnFace            240, 240, 240
    0xA0A0A0,  // clBtnShadow          160, 160, 160
    0x6D6D6D,  // clGrayText           109, 109, 109
    0x000000,  // clBtnText
    0x000000,  // clInactiveCaptionText
    0xFFFFFF,  // clBtnHighlight       255, 255, 255
};

}  // namespace

TColor ColorToRGB(TColor Color) {
    if (Color >= 0) return Color;
    // As the VCL does: the system colour's index is the low byte.
    const uint32_t index = static_cast<uint32_t>(Color) & 0xFF;
    return index < std::size(kSystemColors) ? kSystemColors[index] : clBlack;
}
