#pragma once

#include <QColor>
#include <QPixmap>

namespace qv {

// The program's own pictures, drawn with QPainter: a rounded tile in the picture's colour with a white
// symbol on it. Used by the home page, the exit dialog and the about box.
class HomeIcons
{
public:
    enum Kind {
        Product,
        Customer,
        Employee,
        Warehouse,
        StockIn,
        StockOut,
        ViewStock,
        Report,
        Transfer,
        StockCount,
        Settings,
        Operator,
        Password,
        Clean,
        Restore,
        Backup,
        Types,
        Receivable,
        Payable,
        Profit,
        DetailList,
        Exit,
    };

    // The picture `kind` as a square of `size` device-independent pixels.
    static QPixmap pixmap(Kind kind, int size);
    static QColor tileColor(Kind kind);
};

} // namespace qv
