/*
 * The results window shows the drawn names in a one-column list. It saves them to the folder in
 * the folder box, either as a text file or as a workbook with one or two cells a row. Each handler
 * runs its work as numbered steps of an Operation; a failing step shows its box, and the save
 * paths check each result and stop at the first failure. The constructor builds the controls once.
 * Form_Load adds the list's column, applies colors and the skin, and fills the folder box, and
 * Text2_Change stores every change to that box in the settings.
 */
#include "results/form2.h"

#include "platform/dialogs.h"
#include "frame/errorbox.h"
#include "platform/filesystem.h"
#include "platform/filesystem.h"
#include "results/resultsmodel.h"
#include "results/saving.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "platform/skin.h"
#include "platform/spreadsheet.h"
#include "frame/windowkit.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTableView>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

namespace {

QString tag(const char *handler)
{
    // Passes the window's name and the handler's name to errorTag, for the boxes of failing steps.
    return errorTag(QStringLiteral("Form2"), QLatin1String(handler));
}

// The step numbers of a workbook save: each workbook has its own run, and the
// one-cell workbook has no second cell.
struct WorkbookSteps {
    // secondCell is 0 in the one-cell run: fillWorkbook reads it only when twoCells is true.
    int folder, program, workbook, firstCell, secondCell, fit, show;
};
constexpr WorkbookSteps kTwoCellSteps{128, 130, 132, 138, 140, 144, 146};
constexpr WorkbookSteps kOneCellSteps{148, 150, 152, 156, 0, 160, 162};

// Straight from the results' UTF-8, a block of rows at a time: the
// library's writing between two rows pushes the name pools out of the
// cache, and one pass over a block fetches them together.
// False when a step failed (its box has been shown).
bool fillWorkbook(Operation &op, Spreadsheet &sheet, const NameResults &rows, const WorkbookSteps &line, bool twoCells)
{
    // Rows are turned into text 4096 at a time. texts holds one block's UTF-8 back to back, and
    // ends[k] is where row begin+k stops.
    constexpr qsizetype kBlock = 4096;
    std::string texts;
    std::vector<size_t> ends;
    for (qsizetype begin = 0; begin < rows.size(); begin += kBlock) {
        const qsizetype end = std::min(rows.size(), begin + kBlock);
        // The buffers are cleared rather than remade, so their capacity is reused from block to
        // block.
        texts.clear();
        ends.clear();
        for (qsizetype i = begin; i < end; ++i) {
            rows.appendUtf8(i, texts);
            ends.push_back(texts.size());
        }
        size_t from = 0;
        for (qsizetype i = begin; i < end; ++i) {
            // Workbook rows count from 1, so result i goes to row i+1.
            const int row = int(i + 1);
            // Worked example: rows "Al Doe" and "Cy Roe" give texts "Al DoeCy Roe" and ends {6,
            // 12}. The second row's view runs from 6 up to 12.
            const std::string_view text(texts.data() + from, ends[size_t(i - begin)] - from);
            from = ends[size_t(i - begin)];
            if (twoCells) {
                // Each piece is a view into texts, which stays unchanged until the next block.
                // That is after the steps below have run.
                const auto [first, second] = twoCellPieces(text);
                // Structured bindings are captured by copy: clang 14 cannot capture them by reference.
                if (!op.step(line.firstCell, [&, first = first] { sheet.setCellUtf8(row, 1, first); })
                    || !op.step(line.secondCell, [&, second = second] { sheet.setCellUtf8(row, 2, second); }))
                    return false;
            } else if (!op.step(line.firstCell, [&] { sheet.setCellUtf8(row, 1, text); })) {
                // The first cell that fails ends the whole fill.
                return false;
            }
        }
    }
    return true;
}

} // namespace

Form2::Form2(Services &services, QWidget *mainWindow)
    : ProgramWindow(services, QStringLiteral("Form2"), 8040, 7800), m_mainWindow(mainWindow)
{
    setWindowTitle(QStringLiteral("Preview"));
    // The controls are built before SetBuiltColors runs, so the color pass can reach every
    // control.
    buildControls();
    SetBuiltColors(this);
}

Form2::~Form2() = default;

void Form2::buildControls()
{
    // The model is a child of the window and is deleted with it.
    m_results = new ResultsModel(this);
    PushButton8 = makeButton(this, "PushButton8", QStringLiteral("< Back"), twipsRect(120, 120, 7800, 405));
    Frame2 = makeFrame(this, "Frame2", QStringLiteral("Output"), twipsRect(120, 570, 7800, 720));
    Option4 = makeOption(Frame2, "Option4", QStringLiteral("Text File"), twipsRect(240, 300, 1335, 255));
    Option5 = makeOption(Frame2, "Option5", QStringLiteral("Excel (2 cells)"), twipsRect(1575, 300, 1695, 255));
    Option6 = makeOption(Frame2, "Option6", QStringLiteral("Excel (1 cell)"), twipsRect(3555, 300, 1695, 255));
    tabToSelectedOption({Option4, Option5, Option6});
    // Option4 starts checked, so "Save Results" writes the text file until the user picks another
    // option.
    Option4->setChecked(true);
    ListView1 = makeLongListView(this, "ListView1", m_results, twipsRect(120, 1395, 7800, 4935));
    // Announced by its column's caption, with how many names it holds.
    ListView1->setAccessibleName(QStringLiteral("Names"));
    // Refreshed on each reset, insertion and removal, so a screen reader hears the current count.
    // With an English locale, 1 gives "1 name" and 1234 gives "1,234 names".
    const auto describe = [this] {
        const qsizetype count = m_results->count();
        ListView1->setAccessibleDescription(
            (count == 1 ? QStringLiteral("%1 name") : QStringLiteral("%1 names")).arg(QLocale().toString(count)));
    };
    connect(m_results, &QAbstractItemModel::modelReset, this, describe);
    connect(m_results, &QAbstractItemModel::rowsInserted, this, describe);
    connect(m_results, &QAbstractItemModel::rowsRemoved, this, describe);
    // Called once now, so the list has a description before any model signal.
    describe();
    Frame4 = makeFrame(this, "Frame4", QStringLiteral("Save Results To This Folder"), twipsRect(120, 6360, 7800, 810));
    Text2 = new QLineEdit(Frame4);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setAccessibleName(QStringLiteral("Save Results To This Folder"));
    Text2->setGeometry(twipsRect(240, 300, 6630, 345));
    PushButton1 = makeButton(Frame4, "PushButton1", QStringLiteral("..."), twipsRect(6960, 300, 600, 345));
    PushButton1->setAccessibleName(QStringLiteral("Choose the folder"));
    PushButton2 = makeButton(this, "PushButton2", QStringLiteral("Save Results"), twipsRect(120, 7290, 7800, 405));

    // Each pair of neighbours in this list is linked, so Tab moves from the list through the
    // options and buttons to PushButton1 last.
    const QList<QWidget *> order{ListView1, Option6, Option4, Option5, PushButton2, PushButton8, Text2, PushButton1};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));

    connect(PushButton8, &QPushButton::clicked, this, &Form2::PushButton8_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form2::PushButton2_Click);
    connect(PushButton1, &QPushButton::clicked, this, &Form2::PushButton1_Click);
    connect(Text2, &QLineEdit::textChanged, this, &Form2::Text2_Change);
    // Escape runs the same handler as the Back button.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &Form2::PushButton8_Click);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &Form2::helpRequested);
    // Ctrl+A and Shift or Ctrl with the mouse select many rows for Ctrl+C.
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    using State = WindowPointer::State;
    // The window, its frames, the list and the options are watched with the Default state; the
    // three buttons below are watched with Custom.
    auto *arrow = new HoverRule(m_pointer, State::Default, this);
    for (QWidget *control :
         std::initializer_list<QWidget *>{this, Frame2, Frame4, ListView1, Option4, Option5, Option6})
        arrow->watch(control);
    auto *hand = new HoverRule(m_pointer, State::Custom, this);
    for (QPushButton *button : {PushButton1, PushButton2, PushButton8})
        hand->watch(button);
}

void Form2::Form_Load()
{
    Operation op(m_services, this, tag("Form_Load"));
    // The column must exist before step 102 resizes section 0.
    op.step(100, [&] { m_results->addColumn(QStringLiteral("Names")); });
    op.step(102, [&] { ListView1->horizontalHeader()->resizeSection(0, twipsToPixels(7000)); });
    loadHandPointer(op);
    op.step(108, [&] {
        SetFaceColors(this);
        if (m_services.skin)
            m_services.skin->applyNewWindow(this);
    });
    op.step(110, [&] {
        setWindowTitle(kProductName);
        setWindowIcon(applicationIcon());
    });
    // When the box already holds the stored text, Text2_Change is called directly. Otherwise
    // setText reaches it through textChanged, so the settings get the text either way. The default
    // save folder is the fallback value.
    op.step(112, [&] {
        const QString folder = DefaultSaveFolder();
        const QString text = Settings(*m_services.settings).text(QStringLiteral("Text2"), folder);
        if (Text2->text() == text)
            Text2_Change();
        else
            Text2->setText(text);
    });
}

void Form2::PushButton8_Click()
{
    Operation op(m_services, this, tag("PushButton8_Click"));
    // The main window is shown before this one hides.
    op.step(100, [&] { m_mainWindow->show(); });
    op.step(102, [&] { hide(); });
}

void Form2::Text2_Change()
{
    // A failure while storing the box's text is swallowed, so typing in the box never brings up a
    // box.
    try {
        Settings(*m_services.settings).setText(QStringLiteral("Text2"), Text2->text());
    } catch (const Failure &) {
    }
}

void Form2::PushButton2_Click()
{
    // With no option checked, nothing is saved.
    const std::optional<SaveOutput> output = selectedOutput();
    if (output == SaveOutput::TextFile)
        saveText();
    else if (output)
        saveWorkbook(*output);
}

std::optional<Form2::SaveOutput> Form2::selectedOutput() const
{
    if (Option4->isChecked())
        return SaveOutput::TextFile;
    if (Option5->isChecked())
        return SaveOutput::TwoCells;
    if (Option6->isChecked())
        return SaveOutput::OneCell;
    return std::nullopt;
}

void Form2::saveText()
{
    Operation op(m_services, this, tag("PushButton2_Click"));
    bool isFolder = false;
    // If step 108 itself fails, isFolder stays false, so its box is followed by the missing-folder
    // box.
    op.step(108, [&] { isFolder = IsFolder(Text2->text()); });
    if (!isFolder) {
        op.step(126, [&] {
            m_services.dialogs->messageBox(this, QStringLiteral("Folder does not exist. Please select another folder."),
                                           MessageIcon::None, m_services.applicationTitle);
        });
        return;
    }
    QString path;
    // The folder box normally ends in "/" (see folderBoxText), so "/home/u/" becomes
    // "/home/u//results.txt" before step 112.
    op.step(110, [&] { path = Text2->text() + QStringLiteral("/results.txt"); });
    op.step(112, [&] { path = CleanPath(path); });
    // The text is streamed to the file rather than built first; lines 114 to
    // 120 have nothing left to do.
    const bool saved = op.step(122, [&] { SaveTextFile(m_results->rows(), path); });
    // Never report a save that failed as done.
    if (!saved)
        return;
    op.step(124, [&] {
        m_services.dialogs->messageBox(this,
                                       QStringLiteral("Done.\r\r") + path + QStringLiteral("\r\n\r\nwas created."),
                                       MessageIcon::None, m_services.applicationTitle);
    });
}

void Form2::saveWorkbook(SaveOutput output)
{
    Operation op(m_services, this, tag("PushButton2_Click"));
    // Option5 selects the two-cell layout and its step numbers 128 to 146; Option6 selects the
    // one-cell run 148 to 162.
    const bool twoCells = output == SaveOutput::TwoCells;
    const WorkbookSteps &line = twoCells ? kTwoCellSteps : kOneCellSteps;
    // The workbook goes where the text file would, so the user finds it.
    bool isFolder = false;
    op.step(line.folder, [&] { isFolder = IsFolder(Text2->text()); });
    if (!isFolder) {
        // The check and its box both report under line.folder, unlike the text save, which uses
        // 108 and 126.
        op.step(line.folder, [&] {
            m_services.dialogs->messageBox(this, QStringLiteral("Folder does not exist. Please select another folder."),
                                           MessageIcon::None, m_services.applicationTitle);
        });
        return;
    }
    // When the workbook cannot be made, filled or shown, one box says so and
    // the save ends: a box for every cell would help no one.
    Spreadsheet *sheet = m_services.spreadsheet;
    // A missing spreadsheet service fails this step with a Failure, so the save ends after one
    // box.
    if (!op.step(line.program, [&] {
            if (!sheet)
                throw Failure(QStringLiteral("No spreadsheet program is available."));
        }))
        return;
    // A million rows take seconds to write: the hourglass shows meanwhile.
    const WindowPointer::State pointerBefore = m_pointer.state();
    // The guard puts back the earlier pointer state on every return below, including the early
    // ones after a failed step.
    m_pointer.setState(WindowPointer::State::Hourglass);
    const auto restorePointer = qScopeGuard([&] { m_pointer.setState(pointerBefore); });
    // The workbook is created for the cleaned save folder, so it is saved where the text file
    // would go.
    if (!op.step(line.workbook, [&] { sheet->newWorkbook(CleanPath(Text2->text())); }))
        return;
    // The results' rows are passed as they stand; fillWorkbook turns them into UTF-8 block by
    // block.
    if (!fillWorkbook(op, *sheet, m_results->rows(), line, twoCells))
        return;
    if (!op.step(line.fit, [&] { sheet->autoFitColumns(); }))
        return;
    // The desktop's opener is not waited for; when it fails, the box of this
    // step comes when it ends.
    op.step(line.show, [&] {
        // The callback can run after the window is gone. The QPointer is null then and the report
        // is skipped. The step number is captured by value, so the callback needs nothing from
        // this call.
        sheet->makeVisible([window = QPointer<Form2>(this), show = line.show](const QString &description) {
            if (window)
                reportError(window->m_services, window, tag("PushButton2_Click"), show, description);
        });
    });
}

void Form2::PushButton1_Click()
{
    Operation op(m_services, this, tag("PushButton1_Click"));
    QString folder;
    op.step(100, [&] {
        // The chooser opens in the current save folder.
        folder = m_services.dialogs->browseFolder(this, QStringLiteral("Save To This Folder"), Text2->text());
    });
    // An empty answer, as Cancel gives, leaves the box and the settings unchanged.
    if (folder.isEmpty())
        return;
    // The chosen folder is stored under "LastFolderDot"; the box then gets it with a trailing "/"
    // and stores it under "Text2" through Text2_Change.
    op.step(104, [&] { Settings(*m_services.settings).setText(QStringLiteral("LastFolderDot"), folder); });
    op.step(106, [&] { Text2->setText(folderBoxText(folder)); });
}

} // namespace quillfen
