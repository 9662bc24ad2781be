// Line glyphs for buttons that carry no text: drawn on a 24 × 24 grid, scaled into a box.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace tarnix::skingen {

enum class Glyph {
    Close,
    Minimise,
    Help,
    Menu,
    Archive,
    Macro,
    Plus,
    Minus,
    Trash,
    Folder,
    Check,
    Cross,
    Download,
    Eraser,
    Keyboard,
    Key,
    Record,
    ToTop,
    Up,
    Down,
    ToBottom,
    StepDelete,
    ClearAll,
    Music,
    Bolt,
    Chip,
    Save,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Spread,
    Gather,
    Brush,
    Bucket,
    Layers,
    Link,
};

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color,
               qreal stroke = 1.8);

// Signal-strength bars for a report-rate level 1-4.
void DrawLevelBars(QPainter& painter, const QRectF& box, int level, const QColor& on,
                   const QColor& off);

}  // namespace tarnix::skingen
