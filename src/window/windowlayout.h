// SPDX-License-Identifier: MIT
#ifndef WINDOWLAYOUT_H
#define WINDOWLAYOUT_H

#include <QObject>
#include <QPoint>
#include <QSize>

namespace Ui {
class MainWindow;
}
class QWidget;

// Places the form's widgets in the window's central area at any size. At the
// form's own size, 1100 x 635, every widget keeps the form's geometry; the
// view's box takes whatever else there is, and the controls stay together in
// a column beside it. Where the column does not fit the height, the "Opcje"
// box goes beside "Pomiar" and the log beside the distances, so that every
// control stays in sight down to a small screen. A handle in the gap between
// the view and the controls widens the column, and with it the log.
class WindowLayout : public QObject
{
    Q_OBJECT

public:
    WindowLayout(Ui::MainWindow *form, QObject *parent = nullptr);

    // How much wider than the form's the column is asked to be, in pixels; the
    // view keeps a width of its own whatever is asked.
    int split() const { return extraWidth; }
    void setSplit(int pixels);
    // The smallest central area that shows every control.
    static QSize minimumSize();

signals:
    // The widgets have just been placed anew.
    void placed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void placeColumn(int x, int width, int height);
    void placePaired(int x, int width, int height);
    void placeOptions(int width);
    void placeDistances(int width);

    Ui::MainWindow *ui;
    QWidget *handle;
    int extraWidth = 0;
    bool laidOut = false; // the central area has had its size
    bool dragging = false;
    QPoint dragFrom;
    int splitAtDrag = 0;
};

#endif // WINDOWLAYOUT_H
