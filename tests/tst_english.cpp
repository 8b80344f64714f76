// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "translations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTranslator>

// The window as a user whose locale is English sees it.
class TestEnglish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void textsFit_data();
    void textsFit();

private:
    std::vector<std::unique_ptr<QTranslator>> translators;
    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<MainWindowImpl> window;
};

namespace {

// The width a widget of the form gives its text, at the form's geometry.
int room(QWidget *widget)
{
    if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int frame =
            button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return button->width() - 2 * (margin + frame);
    }
    if (auto *list = qobject_cast<QComboBox *>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        return list->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
            .width();
    }
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->contentsRect().width() - 2 * qMax(label->indent(), 0);
    // A group box's title, inset from its frame on both sides.
    return widget->width() - 2 * widget->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
}

QStringList textsOf(QWidget *widget)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return {button->text()};
    if (auto *label = qobject_cast<QLabel *>(widget))
        return {label->text()};
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return {box->title()};
    QStringList items;
    if (auto *list = qobject_cast<QComboBox *>(widget)) {
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
    }
    return items;
}

} // namespace

void TestEnglish::initTestCase()
{
    // Run with LANG=en_US.UTF-8, as the program would be started.
    QCOMPARE(Translations::language(), QLocale::English);
    translators = Translations::load();
    QVERIFY(!translators.empty());
    for (const auto &translator : translators)
        QCoreApplication::installTranslator(translator.get());
}

void TestEnglish::init()
{
    board = std::make_unique<BoardEmulator>();
    QVERIFY(board->start());
    window = std::make_unique<MainWindowImpl>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestEnglish::cleanup()
{
    window.reset();
    board.reset();
}

void TestEnglish::textsFit_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");

    QTest::newRow("as started") << -1 << -1;
    QTest::newRow("centimetres") << 11000 << 11500;
    QTest::newRow("metres") << 19000 << 18500;
    QTest::newRow("out of range") << 20000 << 20000;
}

// Every text of the form's fixed geometry, the distances included, within
// the room its widget gives it at the default size.
void TestEnglish::textsFit()
{
    QFETCH(int, left);
    QFETCH(int, right);

    if (left >= 0) {
        board->setRangeModel([=](int) { return std::make_pair(left, right); });
        rig::choose(*window, *board);
        QTRY_VERIFY(rig::logLines(*window).contains("Port open"));
        window->pomiar_jeden->click();
        QTRY_VERIFY(window->label_lewy->text() != "Left");
    }
    const QList<QWidget *> widgets = window->centralwidget->findChildren<QWidget *>();
    QVERIFY(widgets.size() > 20);
    for (QWidget *widget : widgets) {
        for (const QString &text : textsOf(widget)) {
            const int width = widget->fontMetrics().horizontalAdvance(text);
            QVERIFY2(width <= room(widget), qPrintable(QStringLiteral("%1 \"%2\": %3 px in %4")
                                                           .arg(widget->objectName(), text)
                                                           .arg(width)
                                                           .arg(room(widget))));
        }
    }
}

QTEST_MAIN(TestEnglish)
#include "tst_english.moc"
