// SPDX-License-Identifier: MIT
#include "windowlayout.h"

#include "ui_mainwindow.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

// The form's margins about the view's box and the control column.
constexpr int Left = 20, Top = 10, Gap = 19, Right = 19, Bottom = 4;
// The form's control column and its boxes.
constexpr int ColumnWidth = 191, BoxGap = 9, BoxHeight = 171;
constexpr int InfoTop = Top + 2 * (BoxHeight + BoxGap); // 370
// The log at its shortest; the view's box at its narrowest.
constexpr int LogMinHeight = 40, ViewBoxMinWidth = 220;
// "Info" in the column: the distances, the log from 120, the port list
// 41 above its bottom.
constexpr int InfoLogTop = 120, InfoFixedHeight = 180;
constexpr int ColumnMinHeight = InfoTop + InfoFixedHeight + LogMinHeight + Bottom;
// Paired: "Pomiar" and "Opcje" side by side, "Info" below them with the port
// list under the distances and the log beside them.
constexpr int PairedWidth = 2 * ColumnWidth + BoxGap;
constexpr int PairedInfoTop = Top + BoxHeight + BoxGap;
constexpr int PairedPortTop = 120, PairedInfoMinHeight = PairedPortTop + 22 + 10;
constexpr int PairedMinHeight = PairedInfoTop + PairedInfoMinHeight + Bottom;

} // namespace

WindowLayout::WindowLayout(Ui::MainWindow *form, QObject *parent)
    : QObject(parent), ui(form), handle(new QWidget(form->centralwidget))
{
    handle->setObjectName(QStringLiteral("columnHandle"));
    handle->setCursor(Qt::SplitHCursor);
    handle->setToolTip(tr("Przeciagnij, aby poszerzyc kolumne z dziennikiem"));
    handle->installEventFilter(this);
    // Until the window lays out its central area, the form's geometry stands.
    const QRect box = ui->groupBox->geometry();
    handle->setGeometry(box.right() + 1, box.top(), Gap, box.height());
    ui->centralwidget->installEventFilter(this);
}

void WindowLayout::setSplit(int pixels)
{
    extraWidth = std::max(0, pixels);
    if (laidOut)
        place();
}

QSize WindowLayout::minimumSize()
{
    return QSize(Left + ViewBoxMinWidth + Gap + PairedWidth + Right, PairedMinHeight);
}

bool WindowLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->centralwidget) {
        if (event->type() == QEvent::Resize) {
            laidOut = true;
            place();
        }
        return false;
    }
    if (watched != handle)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        dragging = true;
        dragFrom = mouse->globalPosition().toPoint();
        splitAtDrag = extraWidth;
        return true;
    case QEvent::MouseMove:
        if (!dragging)
            return false;
        // Leftwards widens the column.
        setSplit(splitAtDrag - (mouse->globalPosition().toPoint().x() - dragFrom.x()));
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !dragging)
            return false;
        dragging = false;
        return true;
    default:
        return false;
    }
}

// The view's box takes what the column leaves; the column takes its split
// while the box keeps its narrowest width.
void WindowLayout::place()
{
    const QSize area = ui->centralwidget->size().expandedTo(minimumSize());
    const bool column = area.height() >= ColumnMinHeight;
    const int base = column ? ColumnWidth : PairedWidth;
    const int room = area.width() - Left - Gap - Right - base - ViewBoxMinWidth;
    const int width = base + std::clamp(extraWidth, 0, std::max(0, room));
    const int boxWidth = std::max(ViewBoxMinWidth, area.width() - Left - Gap - Right - width);
    const int boxHeight = area.height() - Top - Bottom;

    ui->groupBox->setGeometry(Left, Top, boxWidth, boxHeight);
    ui->widget->setGeometry(10, 20, boxWidth - 20, boxHeight - 60);
    ui->progressBar->setGeometry(10, boxHeight - 28, boxWidth - 20, 16);
    handle->setGeometry(Left + boxWidth, Top, Gap, boxHeight);
    const int x = Left + boxWidth + Gap;
    if (column)
        placeColumn(x, width, area.height());
    else
        placePaired(x, width, area.height());
    emit placed();
}

void WindowLayout::placeColumn(int x, int width, int height)
{
    ui->groupBox_2->setGeometry(x, Top, width, BoxHeight);
    ui->groupBox_4->setGeometry(x, Top + BoxHeight + BoxGap, width, BoxHeight);
    placeOptions(width);
    const int infoHeight = height - InfoTop - Bottom;
    ui->groupBox_3->setGeometry(x, InfoTop, width, infoHeight);
    placeDistances(width);
    ui->textEdit->setGeometry(10, InfoLogTop, width - 20, infoHeight - InfoFixedHeight);
    ui->nrportu->setGeometry(10, infoHeight - 41, width - 20, 22);
}

// The distances keep the column's width, the port list moves up under them
// and the log takes the rest of the box beside them.
void WindowLayout::placePaired(int x, int width, int height)
{
    ui->groupBox_2->setGeometry(x, Top, ColumnWidth, BoxHeight);
    const int optionsWidth = width - ColumnWidth - BoxGap;
    ui->groupBox_4->setGeometry(x + ColumnWidth + BoxGap, Top, optionsWidth, BoxHeight);
    placeOptions(optionsWidth);
    const int infoHeight = height - PairedInfoTop - Bottom;
    ui->groupBox_3->setGeometry(x, PairedInfoTop, width, infoHeight);
    placeDistances(ColumnWidth);
    ui->nrportu->setGeometry(10, PairedPortTop, ColumnWidth - 20, 22);
    const int logLeft = ColumnWidth;
    ui->textEdit->setGeometry(logLeft, 20, width - logLeft - 10, infoHeight - 30);
}

// The check boxes of "Opcje" as wide as their box lets them be.
void WindowLayout::placeOptions(int width)
{
    for (QWidget *option : {ui->ograniczenie, ui->siatka, ui->ograniczenie_serwa})
        option->setGeometry(10, option->y(), width - 20, option->height());
}

void WindowLayout::placeDistances(int width)
{
    for (QWidget *distance : std::initializer_list<QWidget *>{ui->label_prawy, ui->progresR,
                                                              ui->label_lewy, ui->progresL})
        distance->setGeometry(10, distance->y(), width - 20, distance->height());
}
