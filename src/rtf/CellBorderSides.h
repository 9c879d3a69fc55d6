#pragma once
// Where Qt's cell format keeps each side of a cell's border, side by side
// in the order the reader keeps them: top, left, bottom, right.

#include <QTextFormat>

namespace cellborder {

inline constexpr QTextFormat::Property kWidths[] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                                                    QTextFormat::TableCellBottomBorder,
                                                    QTextFormat::TableCellRightBorder};
inline constexpr QTextFormat::Property kStyles[] = {
    QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
    QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
inline constexpr QTextFormat::Property kBrushes[] = {
    QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
    QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};

} // namespace cellborder
