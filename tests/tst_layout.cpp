// SPDX-License-Identifier: MIT
#include <QAction>
#include <QMainWindow>
#include <QTest>

#include <memory>

#include "ui_mainwindow.h"

namespace {

// Every widget of the central area, with its fixed place inside its parent.
const struct WidgetRow
{
    // The object name is also the tag of the data row, so it must be unique within the table.
    const char *name, *className, *parent;
    // Given as x, y, width, height in the parent's coordinates. For example, lcd_kat starts at x
    // 130 and is 51 wide, so it ends at 181, inside groupBox_2 with its width of 191.
    QRect geometry;
} widgetRows[] = {
    {"groupBox", "QGroupBox", "centralwidget", {20, 10, 851, 621}},
    {"widget", "rysowanie", "groupBox", {10, 20, 831, 561}},
    {"progressBar", "QProgressBar", "groupBox", {10, 593, 831, 16}},
    {"groupBox_2", "QGroupBox", "centralwidget", {890, 10, 191, 171}},
    {"pomiar_seria", "QPushButton", "groupBox_2", {10, 20, 81, 23}},
    {"pomiar_jeden", "QPushButton", "groupBox_2", {100, 20, 81, 23}},
    {"lcd_kat", "QLCDNumber", "groupBox_2", {130, 90, 51, 21}},
    {"label_3", "QLabel", "groupBox_2", {110, 60, 72, 21}},
    {"dial_kat", "QDial", "groupBox_2", {10, 50, 101, 121}},
    {"groupBox_3", "QGroupBox", "centralwidget", {890, 370, 191, 261}},
    {"label_prawy", "QLabel", "groupBox_3", {10, 20, 171, 16}},
    {"progresR", "QProgressBar", "groupBox_3", {10, 40, 171, 16}},
    {"textEdit", "QTextEdit", "groupBox_3", {10, 120, 171, 81}},
    {"label_lewy", "QLabel", "groupBox_3", {10, 70, 171, 16}},
    {"progresL", "QProgressBar", "groupBox_3", {10, 90, 171, 16}},
    {"nrportu", "QComboBox", "groupBox_3", {10, 220, 171, 22}},
    {"groupBox_4", "QGroupBox", "centralwidget", {890, 190, 191, 171}},
    {"ograniczenie", "QCheckBox", "groupBox_4", {10, 20, 171, 21}},
    {"siatka", "QCheckBox", "groupBox_4", {10, 50, 171, 21}},
    {"obszar", "QSlider", "groupBox_4", {10, 130, 101, 21}},
    {"lcdNumber", "QLCDNumber", "groupBox_4", {120, 130, 61, 23}},
    {"ograniczenie_serwa", "QCheckBox", "groupBox_4", {10, 80, 171, 21}},
};

} // namespace

// The form on a plain window, without the controller: what is checked here is
// what setupUi alone leaves behind, which the controller builds upon.
class tst_layout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row, so each check
    // sees a newly built form and no value set by an earlier one.
    void init();
    void cleanup();

    void widgets_data();
    void widgets();
    void geometryIgnoresWindowSize();
    void windowFrame();
    void actions();
    void portList();
    void texts_data();
    void texts();
    void initialValues_data();
    void initialValues();
    void fonts_data();
    void fonts();
    void onlyRightLabelIsRed();
    void displayConnections_data();
    void displayConnections();

private:
    // Finds the window itself as well as anything below it; null when the name is unknown.
    QObject *object(const QString &name) const;

    // Owns every widget and action of the form. The pointers in ui only refer to them, so they
    // dangle from cleanup() until the next init().
    std::unique_ptr<QMainWindow> w;
    Ui::MainWindow ui;
};

void tst_layout::init()
{
    w = std::make_unique<QMainWindow>();
    ui.setupUi(w.get());
}

void tst_layout::cleanup()
{
    w.reset();
}

QObject *tst_layout::object(const QString &name) const
{
    // findChild() searches descendants only and would never return the window, which the texts
    // table asks for by name.
    if (name == w->objectName())
        return w.get();
    return w->findChild<QObject *>(name);
}

void tst_layout::widgets_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");

    for (const auto &r : widgetRows)
        QTest::newRow(r.name) << r.className << r.parent << r.geometry;
}

void tst_layout::widgets()
{
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);

    // The row's tag is the object name, so no separate name column is needed.
    auto *widget = w->findChild<QWidget *>(QTest::currentDataTag());
    QVERIFY(widget);
    // findChild() accepts any kind of QWidget. Comparing the class name pins down the exact class,
    // such as rysowanie for the sonar view.
    QCOMPARE(widget->metaObject()->className(), className);
    QVERIFY(widget->parentWidget());
    // The geometry is relative to the parent, so the rectangle below means something only once the
    // parent is known to be right.
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->geometry(), geometry);
}

// A layout manager slipped into a container would only move things once the
// window is on screen and resized.
void tst_layout::geometryIgnoresWindowSize()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // One size larger than the form, one smaller, and last the form's own size. A widget that
    // follows the window would be caught at one of the first two.
    for (const QSize size : {QSize(1400, 900), QSize(700, 400), QSize(1100, 705)}) {
        w->resize(size);
        // Delivers pending layout requests, so a layout manager would have moved its widgets
        // before they are measured.
        QCoreApplication::processEvents();
        for (const auto &r : widgetRows) {
            auto *widget = w->findChild<QWidget *>(r.name);
            QVERIFY2(widget, r.name);
            // The message is the widget's name, since inside a loop a plain failure would not tell
            // which row was wrong.
            QVERIFY2(widget->geometry() == r.geometry, r.name);
        }
    }
}

void tst_layout::windowFrame()
{
    QCOMPARE(w->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w->size(), QSize(1100, 705));
    QCOMPARE(w->centralWidget(), ui.centralwidget);
    QCOMPARE(w->menuBar(), ui.menubar);
    QCOMPARE(w->statusBar(), ui.statusbar);
    QCOMPARE(w->toolBarArea(ui.toolBar), Qt::TopToolBarArea);
    // "Plik" for a board on the network, the recordings and the window,
    // "Pomiar" for the shots, "Widok" for how the echoes show.
    QCOMPARE(ui.menubar->actions(),
             (QList<QAction *>{ui.menuPlik->menuAction(), ui.menuPomiar->menuAction(),
                               ui.menuWidok->menuAction()}));
    QCOMPARE(ui.menuPlik->title(), QStringLiteral("Plik"));
    QStringList items;
    // Separators turn into "-", so a single comparison covers the texts, their order and their
    // grouping.
    for (QAction *action : ui.menuPlik->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items,
             (QStringList{"Polacz z adresem...", "-", "Otworz nagranie...",
                          "Zapisz nagranie jako...", "Otworz folder nagran", "-", "Zapisz obraz...",
                          "Eksportuj chmure punktow...", "-", "Zakoncz"}));
    QCOMPARE(ui.menuPomiar->title(), QStringLiteral("Pomiar"));
    QStringList measure;
    for (QAction *action : ui.menuPomiar->actions())
        measure << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(measure,
             (QStringList{"Pingi na strzal:", "-", "Temperatura powietrza...",
                          "Przesuniecie serwa...", "Serwo odwrocone", "-", "Strefa ochronna..."}));
    // The list above only proves the text of the first entry; this proves that it is the submenu
    // itself and not a plain action with the same label.
    QCOMPARE(ui.menuPomiar->actions().first(), ui.menuPingi->menuAction());
    QVERIFY(ui.actionSerwoOdwrocone->isCheckable() && !ui.actionSerwoOdwrocone->isChecked());
    QCOMPARE(ui.menuPingi->title(), QStringLiteral("Pingi na strzal:"));
    QStringList pings;
    for (QAction *action : ui.menuPingi->actions()) {
        QVERIFY(action->isCheckable());
        QCOMPARE(action->actionGroup(), ui.pingiNaStrzal);
        // An asterisk marks the checked entry, so "1*" next to bare "3", "5" and "9" says that one
        // ping is the default and nothing else is checked.
        pings << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
    }
    QCOMPARE(pings, (QStringList{"1*", "3", "5", "9"}));
    // The entries act as a choice of one only if their common group is exclusive.
    QVERIFY(ui.pingiNaStrzal->isExclusive());
    QCOMPARE(ui.menuWidok->title(), QStringLiteral("Widok"));
    QCOMPARE(ui.menuWidok->actions(),
             (QList<QAction *>{ui.menuPoswiata->menuAction(), ui.menuKolorEch->menuAction()}));
    // Returns the menu's texts with "*" after the checked one, or an empty list if an entry is not
    // checkable, sits outside the group, or the group is not exclusive. The expected lists are not
    // empty, so each of these faults fails the comparison. It reports by return value because a
    // QVERIFY inside a lambda would leave only the lambda.
    const auto choices = [](QMenu *menu, QActionGroup *group) {
        QStringList texts;
        for (QAction *action : menu->actions()) {
            if (!action->isCheckable() || action->actionGroup() != group)
                return QStringList();
            texts << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
        }
        return group->isExclusive() ? texts : QStringList();
    };
    QCOMPARE(ui.menuPoswiata->title(), QStringLiteral("Poswiata ech:"));
    QCOMPARE(choices(ui.menuPoswiata, ui.poswiata),
             (QStringList{"wylaczona", "15 s", "30 s", "1 min", "3 min", "do wyczyszczenia*"}));
    QCOMPARE(ui.menuKolorEch->title(), QStringLiteral("Kolor ech:"));
    QCOMPARE(choices(ui.menuKolorEch, ui.kolorEch),
             (QStringList{"zolty*", "wedlug strony", "wedlug wieku"}));
    // The window has not been shown in this test, so this is the geometry as setupUi left it.
    QCOMPARE(ui.menubar->geometry(), QRect(0, 0, 1100, 35));
}

void tst_layout::actions()
{
    // actionConnect has to stay first: the toolbar is compared with everything after it.
    const QList<QAction *> all{ui.actionConnect, ui.actionDisconnect, ui.actionStop,
                               ui.actionWyczysc, ui.actionZapisz_jako};
    for (QAction *action : all)
        QCOMPARE(action->parent(), w.get());

    // The controller wires these very objects, so order and identity matter.
    const QList<QAction *> onToolBar = ui.toolBar->actions();
    // Compares pointers, not labels. mid(1) drops actionConnect, leaving four actions in toolbar
    // order.
    QCOMPARE(onToolBar, all.mid(1));
    QStringList texts;
    for (QAction *action : onToolBar)
        texts << action->text();
    QCOMPARE(texts, (QStringList{"Odlacz", "Stop", "Wyczysc", "Zapisz"}));

    QCOMPARE(ui.actionConnect->text(), QStringLiteral("Polacz"));
    // The action exists but is attached to no menu, toolbar or other widget, so the form itself
    // offers no way to trigger it.
    QVERIFY(ui.actionConnect->associatedObjects().isEmpty());
}

void tst_layout::portList()
{
    QStringList items;
    for (int i = 0; i < ui.nrportu->count(); ++i)
        items << ui.nrportu->itemText(i);
    // The first entry is a prompt and not a device, so a port's index is one higher than its place
    // among the devices.
    QCOMPARE(items, (QStringList{"Wybierz port", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                 "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    // The form starts on the prompt, with no port chosen.
    QCOMPARE(ui.nrportu->currentIndex(), 0);
    QCOMPARE(ui.nrportu->currentText(), QStringLiteral("Wybierz port"));
}

void tst_layout::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");

    const struct
    {
        const char *name, *property;
        // A QString and not a plain C string, because one row holds escaped letters outside ASCII.
        QString text;
    } rows[] = {
        {"MainWindow", "windowTitle", "MainWindow"},
        {"groupBox", "title", "Wyniki pomiarow"},
        {"groupBox_2", "title", "Pomiar"},
        {"pomiar_seria", "text", "Seria"},
        {"pomiar_jeden", "text", "Jeden"},
        {"label_3", "text", "Kat serwa:"},
        {"groupBox_3", "title", "Info"},
        {"label_prawy", "text", "Prawy"},
        {"label_lewy", "text", "Lewy"},
        {"groupBox_4", "title", "Opcje"},
        // Escaped so that a form saved in another encoding cannot match by accident.
        {"ograniczenie", "text", QStringLiteral("ograniczenie r\u00f3\u017cnicy")},
        {"siatka", "text", "siatka:"},
        {"ograniczenie_serwa", "text", "widziany zakres kata"},
        {"toolBar", "windowTitle", "toolBar"},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.name << QByteArray(r.property) << r.text;
}

void tst_layout::texts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QString, text);

    QObject *target = object(name);
    QVERIFY(target);
    // Reading a property that does not exist gives an empty string. No expected text is empty, so
    // a mistyped property name fails too.
    QCOMPARE(target->property(property.constData()).toString(), text);
}

void tst_layout::initialValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    const struct
    {
        const char *name, *property;
        // A QVariant lets numbers, booleans and strings share one table.
        QVariant value;
    } rows[] = {
        // Straight ahead, and the dial ends where the servo does.
        {"dial_kat", "minimum", 0},
        {"dial_kat", "maximum", 180},
        {"dial_kat", "value", 90},
        {"dial_kat", "wrapping", false},
        {"lcd_kat", "intValue", 90},
        {"lcd_kat", "digitCount", 3},
        // The sweep width: full sector, locked until the user asks for a limit.
        {"obszar", "minimum", 40},
        {"obszar", "maximum", 180},
        {"obszar", "singleStep", 2},
        {"obszar", "value", 180},
        {"obszar", "enabled", false},
        {"lcdNumber", "intValue", 180},
        {"lcdNumber", "digitCount", 3},
        // Two steps per degree of the initial 180 degree sweep.
        {"progressBar", "minimum", 0},
        {"progressBar", "maximum", 360},
        {"progressBar", "value", 0},
        // 20000 is the out-of-range reading.
        {"progresR", "minimum", 0},
        {"progresR", "maximum", 20000},
        {"progresR", "value", 0},
        {"progresL", "minimum", 0},
        {"progresL", "maximum", 20000},
        {"progresL", "value", 0},
        // Must agree with the sonar view's own start state: no signal syncs them.
        {"ograniczenie", "checked", true},
        {"siatka", "checked", false},
        {"ograniczenie_serwa", "checked", false},
        {"textEdit", "readOnly", true},
        {"textEdit", "plainText", QString()},
    };
    // Objects appear several times here, so the tag joins object and property, as in "dial_kat
    // minimum". The name alone would give duplicate tags.
    for (const auto &r : rows)
        QTest::addRow("%s %s", r.name, r.property) << r.name << QByteArray(r.property) << r.value;
}

void tst_layout::initialValues()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    QObject *target = object(name);
    QVERIFY(target);
    // Compared as variants, so every type goes through this one line without conversion to text.
    QCOMPARE(target->property(property.constData()), value);
}

void tst_layout::fonts_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");

    // These tags are object names too, which fonts() uses to find the widget. The weight is stored
    // as int to fit its column.
    QTest::newRow("lcd_kat") << 8 << int(QFont::Normal);
    QTest::newRow("label_3") << 10 << int(QFont::Normal);
    QTest::newRow("label_prawy") << 10 << int(QFont::Bold);
    QTest::newRow("label_lewy") << 10 << int(QFont::Bold);
    QTest::newRow("nrportu") << 10 << int(QFont::Normal);
    QTest::newRow("ograniczenie") << 10 << int(QFont::Normal);
    QTest::newRow("siatka") << 10 << int(QFont::Normal);
    QTest::newRow("ograniczenie_serwa") << 10 << int(QFont::Normal);
}

void tst_layout::fonts()
{
    QFETCH(int, pointSize);
    QFETCH(int, weight);

    auto *widget = w->findChild<QWidget *>(QTest::currentDataTag());
    QVERIFY(widget);
    // pointSize() gives -1 for a font sized in pixels, so this also checks that the size was set
    // in points.
    QCOMPARE(widget->font().pointSize(), pointSize);
    QCOMPARE(int(widget->font().weight()), weight);
    QVERIFY(!widget->font().underline());
}

void tst_layout::onlyRightLabelIsRed()
{
    // A palette keeps separate colours for active, inactive and disabled widgets, so each is
    // checked by itself. Red applies to the first two, while a disabled label turns grey.
    const QPalette right = ui.label_prawy->palette();
    QCOMPARE(right.color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(right.color(QPalette::Inactive, QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(right.color(QPalette::Disabled, QPalette::Text), QColor(112, 111, 113));

    // Neither an own palette nor one inherited from the group box.
    QVERIFY(!ui.label_lewy->testAttribute(Qt::WA_SetPalette));
    QCOMPARE_NE(ui.label_lewy->palette().color(QPalette::Active, QPalette::Text),
                QColor(255, 0, 0));
}

void tst_layout::displayConnections_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("display");
    // The display that belongs to the other slider. It must stay still, which shows that the
    // connections are not crossed.
    QTest::addColumn<QString>("otherDisplay");
    QTest::addColumn<int>("value");

    const struct
    {
        const char *tag, *slider, *display, *otherDisplay;
        // Must differ from the slider's starting value, 90 for the dial and 180 for obszar,
        // because setValue() with the current value emits no signal and the row would prove
        // nothing.
        int value;
    } rows[] = {
        {"dial to 0", "dial_kat", "lcd_kat", "lcdNumber", 0},
        {"dial to 180", "dial_kat", "lcd_kat", "lcdNumber", 180},
        {"obszar to 40", "obszar", "lcdNumber", "lcd_kat", 40},
        // A drag can leave the slider between its steps.
        {"obszar to odd 77", "obszar", "lcdNumber", "lcd_kat", 77},
    };
    for (const auto &r : rows)
        QTest::newRow(r.tag) << r.slider << r.display << r.otherDisplay << r.value;
}

void tst_layout::displayConnections()
{
    QFETCH(QString, slider);
    QFETCH(QString, display);
    QFETCH(QString, otherDisplay);
    QFETCH(int, value);

    auto *input = w->findChild<QAbstractSlider *>(slider);
    auto *shown = w->findChild<QLCDNumber *>(display);
    auto *other = w->findChild<QLCDNumber *>(otherDisplay);
    QVERIFY(input && shown && other);
    // Remembered before the move, since each display starts with a number of its own: 90 for
    // lcd_kat and 180 for lcdNumber.
    const int otherBefore = other->intValue();

    // obszar starts out disabled. Enabling it gives the state in which a user could move it,
    // though setValue() works either way.
    input->setEnabled(true);
    input->setValue(value);
    // Read straight after setValue() with no event processing in between: the signal reaches the
    // display directly within the call.
    QCOMPARE(shown->intValue(), value);
    QCOMPARE(other->intValue(), otherBefore);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(tst_layout)
#include "tst_layout.moc"
