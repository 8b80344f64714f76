// SPDX-License-Identifier: MIT
#include "mainwindowimpl.h"
#include "replaybar.h"

#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

namespace {

// Every control of the central area and the boxes that hold them.
const char *const controls[] = {
    "groupBox",     "widget",
    "progressBar",  "groupBox_2",
    "pomiar_seria", "pomiar_jeden",
    "lcd_kat",      "label_3",
    "dial_kat",     "groupBox_3",
    "label_prawy",  "progresR",
    "textEdit",     "label_lewy",
    "progresL",     "nrportu",
    "groupBox_4",   "ograniczenie",
    "siatka",       "obszar",
    "lcdNumber",    "ograniczenie_serwa",
};

QString describe(const QWidget *widget)
{
    const QRect g = widget->geometry();
    return QStringLiteral("%1 at %2, %3, %4 x %5")
        .arg(widget->objectName())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

// The one overlap the form itself lays out: the dial's box takes the first
// column of "Kat serwa:", where the dial draws nothing.
bool formOverlap(const QWidget *a, const QWidget *b)
{
    const QSet<QString> names{a->objectName(), b->objectName()};
    return names == QSet<QString>{"dial_kat", "label_3"} &&
           (a->geometry() & b->geometry()).width() == 1;
}

// A label that the mouse passes through, laid over the view alone: a hint
// drawn on the picture, no control.
bool overView(const QWidget *a, const QWidget *b)
{
    const auto over = [](const QWidget *hint, const QWidget *view) {
        return view->objectName() == QLatin1String("widget") &&
               hint->testAttribute(Qt::WA_TransparentForMouseEvents) &&
               view->geometry().contains(hint->geometry());
    };
    return over(a, b) || over(b, a);
}

// Each visible child of parent lies inside it and clear of its siblings.
void checkChildren(const QWidget *parent)
{
    QList<const QWidget *> shown;
    for (const QObject *child : parent->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (widget && widget->isVisible() && !widget->isWindow())
            shown << widget;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QVERIFY2(parent->rect().contains(shown[i]->geometry()),
                 qPrintable(describe(shown[i]) + QLatin1String(" outside ") + describe(parent)));
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()) ||
                         formOverlap(shown[i], shown[j]) || overView(shown[i], shown[j]),
                     qPrintable(describe(shown[i]) + QLatin1String(" over ") + describe(shown[j])));
        }
    }
}

} // namespace

// The window at the sizes of common screens: every control in sight, inside
// its box, clear of the others; at the form's size the form's own geometry.
class tst_WindowFit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsInSight_data();
    void controlsInSight();
    void formGeometryAtItsSize();
    void viewTakesTheRoom();
    void handleWidensTheLog();
    void logBreaksBetweenWords();

private:
    void showAt(const QSize &size);

    std::unique_ptr<MainWindowImpl> window;
};

void tst_WindowFit::init()
{
    window = std::make_unique<MainWindowImpl>();
}

void tst_WindowFit::cleanup()
{
    window.reset();
}

// An empty size fits the window from its first size into its screen, as the
// program does at start.
void tst_WindowFit::showAt(const QSize &size)
{
    if (size.isEmpty())
        window->fitToScreen();
    else
        window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (!size.isEmpty())
        QTRY_COMPARE(window->size(), size);
}

void tst_WindowFit::controlsInSight_data()
{
    QTest::addColumn<QSize>("size");

    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // With room for a window's frame.
    const QSize frame(40, 40);
    for (const QSize size :
         {QSize(800, 480), QSize(1024, 600), QSize(1100, 705), QSize(1600, 1000)}) {
        if ((size + frame).boundedTo(screen) == size + frame)
            QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())))
                << size;
    }
    QTest::newRow("fitted to the screen") << QSize();
}

void tst_WindowFit::controlsInSight()
{
    QFETCH(QSize, size);
    showAt(size);

    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2 on a screen of %3 x %4")
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    for (const char *name : controls) {
        const auto *control = window->findChild<QWidget *>(name);
        QVERIFY2(control && control->isVisible(), name);
        QVERIFY2(!control->visibleRegion().isEmpty(), name);
    }
    checkChildren(window.get());
    for (const QWidget *parent : std::initializer_list<QWidget *>{
             window->centralwidget, window->groupBox, window->groupBox_2, window->groupBox_3,
             window->groupBox_4})
        checkChildren(parent);
    for (QAction *action : window->toolBar->actions()) {
        const QWidget *button = window->toolBar->widgetForAction(action);
        QVERIFY2(button && button->isVisible(), qPrintable(action->text()));
        QVERIFY(window->toolBar->rect().contains(button->geometry()));
    }
    // The view keeps a picture worth looking at.
    QVERIFY2(window->widget->width() >= 200 && window->widget->height() >= 130,
             qPrintable(describe(window->widget)));

    // The replay bar in the sweep's progress bar's place, whole.
    auto *bar = window->findChild<ReplayBar *>();
    QVERIFY(bar);
    bar->setShown(true);
    checkChildren(window->groupBox);
    checkChildren(bar);
}

// Compared with the form alone on a window of the same size.
void tst_WindowFit::formGeometryAtItsSize()
{
    showAt(QSize(1100, 705));
    QMainWindow plain;
    Ui::MainWindow form;
    form.setupUi(&plain);
    for (const char *name : controls) {
        const QWidget *reference = plain.findChild<QWidget *>(name);
        QVERIFY(reference);
        QCOMPARE(window->findChild<QWidget *>(name)->geometry(), reference->geometry());
    }
    QCOMPARE(window->centralwidget->size(), QSize(1100, 635));
}

// The view's box takes the room the window gains; the controls keep their
// sizes in a column beside it, the log growing down to the bottom.
void tst_WindowFit::viewTakesTheRoom()
{
    showAt(QSize(1100, 705));
    const QSize view = window->widget->size();
    const QRect pomiar = window->groupBox_2->geometry();
    const QRect opcje = window->groupBox_4->geometry();
    const QSize log = window->textEdit->size();
    window->resize(1600, 1000);
    QTRY_COMPARE(window->widget->size(), view + QSize(500, 295));
    QCOMPARE(window->groupBox_2->geometry(), pomiar.translated(500, 0));
    QCOMPARE(window->groupBox_4->geometry(), opcje.translated(500, 0));
    QCOMPARE(window->groupBox_3->geometry().right(), pomiar.right() + 500);
    QCOMPARE(window->textEdit->size(), log + QSize(0, 295));
    QCOMPARE(window->groupBox_3->geometry().bottom(), window->groupBox->geometry().bottom());
    // The picture grows at one scale: the view is as much taller as it fits.
    QCOMPARE(window->widget->viewTransform().scale(),
             qMin((view.width() + 500) / 831.0, (view.height() + 295) / 561.0));
}

// Dragging the handle between the view and the column widens the column and
// the log; the view keeps a width of its own.
void tst_WindowFit::handleWidensTheLog()
{
    showAt(QSize(1100, 705));
    auto *handle = window->findChild<QWidget *>(QStringLiteral("columnHandle"));
    QVERIFY(handle);
    QCOMPARE(handle->geometry(), QRect(871, 10, 19, 621));
    const int view = window->widget->width(), log = window->textEdit->width();
    // The handle moves with the mouse, so the mouse is followed on the screen.
    const QPoint grip = handle->mapToGlobal(QPoint(9, 300));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(grip));
    for (const int left : {100, 150})
        QTest::mouseMove(handle, handle->mapFromGlobal(grip - QPoint(left, 0)));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier,
                        handle->mapFromGlobal(grip - QPoint(150, 0)));
    QCOMPARE(window->columnSplit(), 150);
    QCOMPARE(window->textEdit->width(), log + 150);
    QCOMPARE(window->widget->width(), view - 150);
    QCOMPARE(window->groupBox_3->geometry().right(), window->centralwidget->width() - 20);

    window->setColumnSplit(5000);
    QVERIFY(window->widget->width() >= 200);
    checkChildren(window->centralwidget);
    checkChildren(window->groupBox_3);
}

// A long line wraps between words: no line of the log begins inside one.
void tst_WindowFit::logBreaksBetweenWords()
{
    showAt(QSize(1100, 705));
    const QString line = QStringLiteral(
        "Powod: /dev/serial/by-id/usb-Arduino_LLC_Arduino_Nano_Every-if00 jest uzywane przez "
        "inny program (PID 1234)");
    window->textEdit->append(line);
    QCoreApplication::processEvents();
    const QTextBlock block = window->textEdit->document()->lastBlock();
    QCOMPARE(block.text(), line);
    const QTextLayout *lines = block.layout();
    QVERIFY(lines->lineCount() > 1);
    for (int i = 1; i < lines->lineCount(); ++i) {
        const int start = lines->lineAt(i).textStart();
        QVERIFY2(!line.at(start - 1).isLetterOrNumber() || !line.at(start).isLetterOrNumber(),
                 qPrintable(line.mid(start)));
    }
}

QTEST_MAIN(tst_WindowFit)
#include "tst_windowfit.moc"
