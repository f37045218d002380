// Skin, colours and pointers of both windows.

#include "controls.h"
#include "fixture.h"
#include "app/form1.h"
#include "results/form2.h"
#include "results/resultsmodel.h"
#include "platform/failure.h"
#include "frame/lookandfeel.h"
#include "namestore/namelistmodel.h"
#include "shownrows.h"
#include "platform/skin.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

using namespace quillfen;

namespace {

// Checks how both windows look and point: background colours with and without a skin file, the
// calls made to the skin service, the style-sheet skin itself, text contrast under a dark desktop
// palette, the shipped cursor file, and the hover and busy pointers. Helpers in the anonymous
// namespace build the inputs, such as a skin file at x/o.cjs in the fixture folder, the hand
// cursor file and a dark palette, and measure the outcome from a grab of the window by counting
// pixel colours to find each part's background and text. Tests that change the application palette
// restore it through a scope guard, so later tests see the old one. Most tests load the main
// window through a Fixture and reach the results window through form2().
QColor background(QWidget *window, const char *name = nullptr)
{
    QWidget *w = name ? window->findChild<QWidget *>(QLatin1String(name)) : window;
    return w->palette().color(QPalette::Window);
}

// Returns an empty array when the file cannot be opened, so a missing shipped skin leads to an
// empty skin file being written.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void addSkinFile(Fixture &f, const QByteArray &content)
{
    // Creates the x subfolder first, because QFile does not create missing directories.
    QDir(f.folder()).mkpath(QStringLiteral("x"));
    QFile file(f.path(QStringLiteral("x/o.cjs")));
    // On failure QVERIFY marks the test failed and returns from this helper only.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A dark colour scheme as qt6ct or a dark GTK theme hands it to Qt.
QPalette darkPalette()
{
    // Starts from a default palette and sets the roles used for fills and text; disabled text in
    // the three text roles takes the dim grey, so greyed controls draw in a colour distinct from
    // active text.
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), light(0xee, 0xee, 0xee), dim(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, light);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, light);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, light);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, light);
    p.setColor(QPalette::PlaceholderText, dim);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dim);
    return p;
}

// The contrast of the text in a part of a rendered image: its most common
// colour is the background, the pixel that differs most is the text. Text
// that cannot be told from its background scores 1.
double textContrast(const QImage &image, const QRect &area)
{
    // Counts each distinct colour in the area; OR-ing in a full alpha byte makes colours that
    // differ only in alpha count as one.
    QHash<QRgb, int> counts;
    // Clips the area to the image, so only real pixels are read; an area wholly outside the image
    // gives no counts and scores 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    if (counts.isEmpty())
        return 0;
    // The most frequent colour is taken as the background.
    const QRgb background = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                                return a.second < b.second;
                            })->first;
    // Scores the colour that contrasts most with the background; for dark text on a light row, the
    // text pixels decide the score even if they are few.
    double best = 1;
    for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
        best = std::max(best, contrastRatio(QColor(*it), QColor(background)));
    return best;
}

// Every caption, list row, text box, button and progress text of a window,
// each with the contrast of its text; those below readable are listed.
QStringList unreadableParts(QWidget *window)
{
    // The grab is in device pixels, so each part's rect is mapped into window coordinates and then
    // scaled by the device pixel ratio; at ratio 2 a 10×20 caption at (4,6) is read from the image
    // area at (8,12) sized 20×40.
    const qreal dpr = window->devicePixelRatioF();
    const QImage image = window->grab().toImage();
    QStringList unreadable;
    auto check = [&](QWidget *w, QRect area, const QString &what) {
        const QRect inWindow(w->mapTo(window, area.topLeft()), area.size());
        const QRectF scaled(QPointF(inWindow.topLeft()) * dpr, QSizeF(inWindow.size()) * dpr);
        const double ratio = textContrast(image, scaled.toRect());
        // Each failing part adds one line with the window name, the part and its ratio to two
        // decimals.
        if (ratio < kReadableContrast)
            unreadable << QStringLiteral("%1 %2: %3").arg(window->objectName(), what).arg(ratio, 0, 'f', 2);
    };
    for (auto *option : window->findChildren<QRadioButton *>()) {
        // The caption, right of the round indicator.
        const int skip = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option)
                         + option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
        // Starts after the indicator and its spacing, so the round indicator's colours are not
        // counted as text.
        check(option, option->rect().adjusted(skip, 0, 0, 0), option->text());
    }
    for (auto *frame : window->findChildren<QGroupBox *>()) {
        // Builds the style option the group box paints with, so subControlRect returns where the
        // title is drawn.
        QStyleOptionGroupBox opt;
        opt.initFrom(frame);
        opt.text = frame->title();
        opt.textAlignment = frame->alignment();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.lineWidth = 1;
        const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
        check(frame, label, frame->title());
    }
    // The insets keep the button's frame edge out of the measured area; text boxes and progress
    // bars are inset the same way.
    for (auto *button : window->findChildren<QPushButton *>())
        check(button, button->rect().adjusted(4, 4, -4, -4), button->text());
    for (auto *box : window->findChildren<QLineEdit *>())
        check(box, box->rect().adjusted(3, 3, -3, -3), box->objectName());
    for (auto *bar : window->findChildren<QProgressBar *>())
        check(bar, bar->rect().adjusted(3, 3, -3, -3), bar->objectName());
    // Only tree and table views are checked; other item views are skipped.
    for (auto *list : window->findChildren<QAbstractItemView *>()) {
        auto *tree = qobject_cast<QTreeView *>(list);
        auto *table = qobject_cast<QTableView *>(list);
        if (!tree && !table)
            continue;
        // The header is checked together with the first three rows, and a selected row is labelled
        // as such, so a failure shows which state was unreadable.
        QHeaderView *header = tree ? tree->header() : table->horizontalHeader();
        check(header, header->rect().adjusted(2, 1, -2, -1), list->objectName() + QStringLiteral(" header"));
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QRect rowRect = list->visualRect(index);
            check(list->viewport(), rowRect,
                  QStringLiteral("%1 row %2%3")
                      .arg(list->objectName())
                      .arg(row + 1)
                      .arg(list->selectionModel()->isSelected(index) ? QStringLiteral(" (selected)") : QString()));
        }
    }
    return unreadable;
}

void addHandFile(Fixture &f)
{
    // Copies the shipped cursor into the fixture folder; QFile::copy fails, and so does the check,
    // if the target already exists.
    QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_BIN_DIR "/HAND-M.CUR"), f.path(QStringLiteral("HAND-M.CUR"))));
}

} // namespace

class TestLookAndFeel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Settings and files go to Qt's test locations for every test below.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void withoutSkinFile()
    {
        Fixture f;
        // No skin file is written, so the skin service must receive no calls and the main window,
        // its frames and its options stay white.
        f.copyShippedDatabase();
        auto form = f.loadMainWindow();
        QVERIFY(f.skin.calls.isEmpty());
        const QColor white(Qt::white);
        for (const char *name : {"Frame1", "Frame4", "Option1", "Option9", "Option5"})
            QCOMPARE(background(form.get(), name), white);
        QCOMPARE(background(form.get()), white);
        // The results window always takes the button face.
        Form2 &results = form->form2();
        // The results window is checked against the button face even with no skin file.
        QCOMPARE(background(&results), buttonFaceColor());
        QCOMPARE(background(&results, "Frame2"), buttonFaceColor());
        QCOMPARE(background(&results, "Option6"), buttonFaceColor());
    }

    void withSkinFile()
    {
        Fixture f;
        f.copyShippedDatabase();
        addSkinFile(f, "QWidget {}");
        auto form = f.loadMainWindow();
        // Expected calls in order: load with the skin path and an empty second argument, read the
        // options, set them, enable, apply to new windows, then apply to the main window.
        QCOMPARE(f.skin.calls, (QStringList{QStringLiteral("load %1 ''").arg(f.path(QStringLiteral("x/o.cjs"))),
                                            QStringLiteral("options"), QStringLiteral("setOptions 65"),
                                            QStringLiteral("setEnabled 1"), QStringLiteral("setApplyToNewWindows 1"),
                                            QStringLiteral("applyWindow")}));
        // The skin was applied to the main window itself.
        QCOMPARE(f.skin.appliedTo, form.get());
        for (const char *name : {"Frame1", "Frame6", "Option2", "Option8"})
            QCOMPARE(background(form.get(), name), buttonFaceColor());
        QCOMPARE(background(form.get()), buttonFaceColor());
        // Push buttons and text boxes are left alone; lists keep their
        // background and only make sure their selection is readable.
        for (const char *name : {"PushButton1", "Text1", "ProgressBar1"})
            QVERIFY(!form->findChild<QWidget *>(QLatin1String(name))->testAttribute(Qt::WA_SetPalette));
        auto *list = control<QWidget>(form.get(), "ListView1");
        // The list's base colour equals the application palette's, so the skin did not replace its
        // row background.
        QCOMPARE(list->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    }

    void rejectedSkinFile()
    {
        Fixture f;
        f.copyShippedDatabase();
        addSkinFile(f, "anything");
        // The skin service rejects the load, so the load call is the only one recorded.
        f.skin.reject = true;
        auto form = f.loadMainWindow();
        // One message box names Form_Load as the failing handler.
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY(f.dialogs.messages().first().contains(
            QStringLiteral("in Pelmora2021/08/31.Form1.Form_Load at line 100\r")));
        // The remaining skin calls are skipped; start-up goes on.
        QCOMPARE(f.skin.calls.size(), 1);
        // Start-up still goes on to fill the first-name list from the shipped database.
        QCOMPARE(form->firstNames().rowCount(), 5163);
    }

    void styleSheetSkin()
    {
        Fixture f;
        StyleSheetSkin skin;
        // An unterminated rule must fail to parse with Failure, as must a file that does not
        // exist.
        addSkinFile(f, "QWidget { color: ");
        QVERIFY_THROWS_EXCEPTION(Failure, skin.loadSkin(f.path(QStringLiteral("x/o.cjs")), {}));
        QVERIFY_THROWS_EXCEPTION(Failure, skin.loadSkin(f.path(QStringLiteral("x/none.cjs")), {}));
        // The shipped skin parses and reaches the window it is applied to.
        skin.loadSkin(QStringLiteral(QUILLFEN_BIN_DIR "/x/o.cjs"), {});
        // Once enabled, applyWindow sets the parsed sheet on the window it is given.
        skin.setEnabled(true);
        QWidget window;
        skin.applyWindow(&window);
        QVERIFY(window.styleSheet().contains(QStringLiteral("QPushButton")));
        QWidget later;
        // A new window gets no sheet until setApplyToNewWindows is on, and then gets the same
        // sheet as the first window.
        skin.applyNewWindow(&later);
        QVERIFY(later.styleSheet().isEmpty());
        skin.setApplyToNewWindows(true);
        skin.applyNewWindow(&later);
        QCOMPARE(later.styleSheet(), window.styleSheet());
    }

    // Under a dark desktop palette every caption, row and text box keeps
    // readable text, with the shipped skin and without it.
    void readableUnderDarkPalette_data()
    {
        // Each data row runs the test once; skinned decides whether the shipped skin is copied
        // into the fixture.
        QTest::addColumn<bool>("skinned");
        QTest::newRow("without skin") << false;
        QTest::newRow("with skin") << true;
    }
    void readableUnderDarkPalette()
    {
        QFETCH(bool, skinned);
        const QPalette saved = QApplication::palette();
        // The dark palette is set before the fixture and windows are made, so they start under it;
        // the scope guard restores the old palette even when a check fails and returns early.
        QApplication::setPalette(darkPalette());
        const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });

        Fixture f;
        f.copyShippedDatabase();
        StyleSheetSkin skin;
        // A real StyleSheetSkin serves as the window's skin service, so the shipped sheet actually
        // styles the widgets.
        f.services.skin = &skin;
        if (skinned)
            addSkinFile(f, readAll(QStringLiteral(QUILLFEN_BIN_DIR "/x/o.cjs")));
        auto form = f.loadMainWindow();
        form->showLoaded();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // A selected row in each list, shown without the focus.
        for (const char *name : {"ListView1", "ListView2"}) {
            auto *list = control<QTreeView>(form.get(), name);
            list->setCurrentIndex(list->model()->index(1, 0));
        }
        QStringList unreadable = unreadableParts(form.get());

        Form2 &results = form->form2();
        // Three names give the results table rows to measure.
        results.results().assign(
            resultsShowing({QStringLiteral("Ann Doe"), QStringLiteral("Bo Roe"), QStringLiteral("Cy Poe")}));
        results.show();
        QVERIFY(QTest::qWaitForWindowExposed(&results));
        auto *list = control<QTableView>(&results, "ListView1");
        list->setCurrentIndex(list->model()->index(1, 0));
        unreadable << unreadableParts(&results);
        // Every unreadable part is printed on failure, one per line.
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("\n"))));
    }

    // The skin colours the results list as it colours the main window's
    // lists, whatever the desktop's palette: white rows, the skin's blue
    // with white text for the selected one.
    void skinReachesTheResultsList()
    {
        const QPalette saved = QApplication::palette();
        // The dark palette shows that the skin's list colours do not depend on the desktop's; the
        // guard restores the old palette afterwards.
        QApplication::setPalette(darkPalette());
        const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
        Fixture f;
        f.makeDatabase();
        // Three names, so each list sampled below has rows 0, 1 and 2.
        f.insert(QStringLiteral("system_mfirstname"),
                 {QStringLiteral("Ann"), QStringLiteral("Bo"), QStringLiteral("Cy")});
        StyleSheetSkin skin;
        f.services.skin = &skin;
        addSkinFile(f, readAll(QStringLiteral(QUILLFEN_BIN_DIR "/x/o.cjs")));
        auto form = f.loadMainWindow();
        form->showLoaded();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        Form2 &results = form->form2();
        results.results().assign(
            resultsShowing({QStringLiteral("Ann Doe"), QStringLiteral("Bo Roe"), QStringLiteral("Cy Poe")}));
        results.show();
        QVERIFY(QTest::qWaitForWindowExposed(&results));

        // The most common colour of an area, and the colour that stands out
        // most from it (the text).
        const auto colours = [](const QImage &image, const QRect &area) {
            QHash<QRgb, int> counts;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    ++counts[image.pixel(x, y) | 0xFF000000];
            const QRgb fill = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                                  return a.second < b.second;
                              })->first;
            QRgb text = fill;
            for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
                if (contrastRatio(QColor(*it), QColor(fill)) > contrastRatio(QColor(text), QColor(fill)))
                    text = *it;
            return std::pair{QColor(fill), QColor(text)};
        };
        // Selects row 1, removes focus, grabs only the viewport, and samples the plain row 0, the
        // selected row 1 and an 8-pixel strip starting 4 pixels below row 2, where only the list's
        // empty background shows.
        const auto looks = [&](QAbstractItemView *list) {
            list->setCurrentIndex(list->model()->index(1, 0));
            // Without the style's focus tint over the current row.
            list->clearFocus();
            const QImage image = list->viewport()->grab().toImage();
            const qreal dpr = list->viewport()->devicePixelRatioF();
            // Maps a viewport rect to device pixels in the grab, as unreadableParts does for
            // window rects.
            const auto inImage = [&](const QRect &r) {
                return QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toRect();
            };
            const QRect plain = list->visualRect(list->model()->index(0, 0));
            const QRect selected = list->visualRect(list->model()->index(1, 0));
            const QRect below(0, list->visualRect(list->model()->index(2, 0)).bottom() + 4, list->viewport()->width(),
                              8);
            const auto [rowFill, rowText] = colours(image, inImage(plain));
            const auto [selectedFill, selectedText] = colours(image, inImage(selected));
            return QList<QColor>{rowFill, rowText, selectedFill, selectedText, colours(image, inImage(below)).first};
        };
        // Colours are compared as names, so a failure prints readable hex strings.
        const auto named = [](const QList<QColor> &colours) {
            QStringList names;
            for (const QColor &colour : colours)
                names << colour.name();
            return names.join(QLatin1Char(' '));
        };
        // Row, its text, selected row, its text, below the rows.
        const QList<QColor> skinned{QColor(0xffffff), QColor(0x1d2b38), QColor(0x2f5d8a), QColor(0xffffff),
                                    QColor(0xffffff)};
        // Both the main window's tree and the results table must give the same five colours.
        QCOMPARE(named(looks(control<QTreeView>(form.get(), "ListView1"))), named(skinned));
        QCOMPARE(named(looks(control<QTableView>(&results, "ListView1"))), named(skinned));
    }

    void cursorFile()
    {
        // The shipped cursor loads with its hot spot and a 32×32 image; a file that is not a
        // cursor, here the schema, gives no value.
        const auto cursor = loadCursorFile(QStringLiteral(QUILLFEN_BIN_DIR "/HAND-M.CUR"));
        QVERIFY(cursor.has_value());
        QCOMPARE(cursor->hotSpot(), QPoint(11, 1));
        QCOMPARE(cursor->pixmap().size(), QSize(32, 32));
        QVERIFY(!loadCursorFile(QStringLiteral(QUILLFEN_SCHEMA)).has_value());
    }

    void hoverRules_data()
    {
        // Each data row runs the hover test once, with or without the cursor file in the fixture
        // folder.
        QTest::addColumn<bool>("handFile");
        QTest::newRow("with HAND-M.CUR") << true;
        QTest::newRow("without HAND-M.CUR") << false;
    }
    void hoverRules()
    {
        QFETCH(bool, handFile);
        Fixture f;
        f.copyShippedDatabase();
        if (handFile)
            addHandFile(f);
        auto form = f.loadMainWindow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        using State = WindowPointer::State;
        // With the cursor file the custom pointer is a bitmap cursor; without it the custom state
        // still holds but the shape stays the arrow.
        const Qt::CursorShape hand = handFile ? Qt::BitmapCursor : Qt::ArrowCursor;
        // Moves the mouse to 3 pixels inside the bottom-right corner of the named widget.
        auto over = [&](const char *name) {
            auto *w = form->findChild<QWidget *>(QLatin1String(name));
            QTest::mouseMove(w, QPoint(w->width() - 3, w->height() - 3));
        };

        over("PushButton2");
        QCOMPARE(form->pointer().state(), State::Custom);
        QCOMPARE(form->cursor().shape(), hand);
        // Controls without a hover rule leave the hand on.
        over("Text1");
        QCOMPARE(form->pointer().state(), State::Custom);
        // Frame2 resets to the default state and the arrow, and PushButton1 brings the hand back.
        over("Frame2");
        QCOMPARE(form->pointer().state(), State::Default);
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        over("PushButton1");
        QCOMPARE(form->cursor().shape(), hand);
        over("ListView1");
        QCOMPARE(form->pointer().state(), State::Default);
        // The hourglass is never replaced by a hover.
        form->enterBusy();
        over("PushButton8");
        over("Frame5");
        // Hovers over a button and a frame must leave the wait cursor shown.
        QCOMPARE(form->cursor().shape(), Qt::WaitCursor);
        form->leaveBusy();

        Form2 &results = form->form2();
        results.show();
        QVERIFY(QTest::qWaitForWindowExposed(&results));
        auto *save = results.findChild<QPushButton *>(QStringLiteral("PushButton2"));
        form->hide();
        // Two moves over the save button, with the main window hidden, so the results window
        // handles the hover itself.
        QTest::mouseMove(save, QPoint(5, 5));
        QTest::mouseMove(save, QPoint(7, 7));
        QCOMPARE(results.pointer().state(), State::Custom);
        QCOMPARE(results.cursor().shape(), hand);
        auto *output = results.findChild<QWidget *>(QStringLiteral("Frame2"));
        QTest::mouseMove(output, QPoint(output->width() - 3, output->height() - 3));
        // Frame2 in the results window resets to the arrow, as in the main window.
        QCOMPARE(results.cursor().shape(), Qt::ArrowCursor);
    }

    // The hourglass shows while the work runs, through the application's
    // override pointer, and a hover in the middle of it keeps it.
    void busyWhileTheWorkRuns()
    {
        Fixture f;
        f.makeDatabase();
        f.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("Bob")});
        f.insert(QStringLiteral("system_ffirstname"), {QStringLiteral("Ann")});
        f.insert(QStringLiteral("system_lastname"), {QStringLiteral("Roe")});
        f.insert(QStringLiteral("user_firstname"), {QStringLiteral("Uma")});
        f.insert(QStringLiteral("user_lastname"), {QStringLiteral("Ulm")});
        addHandFile(f);
        auto form = f.loadMainWindow();
        form->showLoaded();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(!QGuiApplication::overrideCursor());

        QStringList seen;
        // Sends a move straight to PushButton2, whose hover would set the hand, then records the
        // override cursor's shape, or -1 when there is none, and the busy flag, giving entries
        // such as the label followed by the wait cursor's number and 1.
        auto sample = [&](const QString &when) {
            // A pointer move over a push button while the work runs.
            auto *button = control<QPushButton>(form.get(), "PushButton2");
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &move);
            const QCursor *shown = QGuiApplication::overrideCursor();
            seen << QStringLiteral("%1 %2 %3").arg(when).arg(shown ? int(shown->shape()) : -1).arg(form->isBusy());
        };
        // The expected tail of every sample: the wait cursor's shape number and busy true.
        const QString busy = QStringLiteral(" %1 1").arg(int(Qt::WaitCursor));

        // A refill: the user list replaces the built-in one.
        auto refill = connect(&form->firstNames(), &QAbstractItemModel::modelAboutToBeReset, this,
                              [&] { sample(QStringLiteral("refill")); });
        // The sample runs from the model's reset signal, inside the refill that the click starts;
        // disconnecting right after keeps later resets from adding entries.
        control<QRadioButton>(form.get(), "Option8")->click();
        disconnect(refill);
        QCOMPARE(seen, QStringList{QStringLiteral("refill") + busy});
        QVERIFY(!QGuiApplication::overrideCursor());

        // An import: the box for a missing file opens during the work.
        seen.clear();
        // The sample runs from inside the message box shown for the missing file.
        f.dialogs.onMessage = [&](const ScriptedDialogs::Shown &) { sample(QStringLiteral("import")); };
        // The queued file-dialog answer joins the folder and a file name that does not exist with
        // a NUL character.
        f.dialogs.answers.enqueue(f.folder() + QChar(u'\0') + QStringLiteral("none.txt"));
        control<QPushButton>(form.get(), "PushButton6")->click();
        f.dialogs.onMessage = nullptr;
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("File not found")});
        QCOMPARE(seen, QStringList{QStringLiteral("import") + busy});
        QVERIFY(!QGuiApplication::overrideCursor());

        // A generation run: sampled as the progress bar moves.
        seen.clear();
        auto *bar = control<QProgressBar>(form.get(), "ProgressBar1");
        // Samples only once, at the first positive progress value, so the list holds exactly one
        // entry.
        auto progress = connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
            if (value > 0 && seen.isEmpty())
                sample(QStringLiteral("generate"));
        });
        control<QPushButton>(form.get(), "PushButton1")->click();
        disconnect(progress);
        // After each run the override pointer is gone; after the last, the window is no longer
        // busy.
        QCOMPARE(seen, QStringList{QStringLiteral("generate") + busy});
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!form->isBusy());
    }
};

// Expands to a main function that creates the application and runs the private slots of
// TestLookAndFeel, repeating data-driven tests once per data row.
QTEST_MAIN(TestLookAndFeel)
#include "tst_lookandfeel.moc"
