/*
 * Builds the main window: nested option frames, the amount box, the two name lists with their
 * buttons, and a progress bar, all placed in twips. Signals, event filters and pointer rules are
 * wired only after the default options are set. Form_Load then runs numbered start-up steps
 * through an Operation: skin and pointer, the random seed, the list columns, a first refill of
 * both lists, and the saved options and amount. The option handlers write their group to the
 * settings, and source or gender changes refill both lists through RefreshNameLists. Any change to
 * a list model drops its prepared draw pool, so the next run prepares it again from the current
 * rows.
 */
#include "app/form1.h"

#include "frame/apptitle.h"
#include "platform/dialogs.h"
#include "frame/errorbox.h"
#include "generator/drawpool.h"
#include "results/form2.h"
#include "namestore/namelistmodel.h"
#include "platform/randomsource.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "platform/shell.h"
#include "frame/windowkit.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QShortcut>
#include <QToolTip>
#include <QTreeView>

#include <cmath>
#include <iterator>
#include <optional>

namespace quillfen {

namespace {

// Used as the tooltip of both lists and again by eventFilter, which shows it over the rows too.
const QString kListTip = QStringLiteral("Move | line to right and out of window to reveal full names.");

} // namespace

// Handlers are connected last. That way the default options checked in groupControls run no
// handler, which would save settings and refill the lists before Form_Load.
Form1::Form1(Services &services) : ProgramWindow(services, QStringLiteral("Form1"), 8040, 10965)
{
    setWindowTitle(QStringLiteral("Form1"));
    buildControls();
    SetBuiltColors(this);
    connectHandlers();
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    // The models come first because placeControls hands them to the list views.
    makeNameLists();
    placeControls();
    groupControls();
}

void Form1::makeNameLists()
{
    // Both models are children of the window, so Qt deletes them with it.
    m_firstNames = new NameListModel(this);
    m_lastNames = new NameListModel(this);
    // Every structural or data change of a list resets its pool. PushButton1_Click then finds the
    // pointer empty and prepares the pool again from that list's current rows. The lambda copies
    // the pool's address, which stays valid because the connection ends with this window.
    for (auto [list, pool] : {std::pair{m_firstNames, &m_firstPool}, std::pair{m_lastNames, &m_lastPool}}) {
        const auto forget = [pool = pool] { pool->reset(); };
        connect(list, &QAbstractItemModel::modelReset, this, forget);
        connect(list, &QAbstractItemModel::rowsInserted, this, forget);
        connect(list, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(list, &QAbstractItemModel::rowsMoved, this, forget);
        connect(list, &QAbstractItemModel::dataChanged, this, forget);
        connect(list, &QAbstractItemModel::layoutChanged, this, forget);
    }
}

// The controls where the form places them, in twips.
void Form1::placeControls()
{
    // Coordinates of a control inside a frame are relative to that frame: Option1 at (240, 300)
    // sits within Frame1, which itself sits at (600, 570) within Frame4.
    PushButton8 = makeButton(this, "PushButton8", QStringLiteral("Help"), twipsRect(120, 120, 7800, 405));
    Frame4 = makeFrame(this, "Frame4", QStringLiteral("List Options"), twipsRect(120, 570, 7800, 1850));
    Frame1 = makeFrame(Frame4, "Frame1", QStringLiteral("Gender Options (Marnek's List Only)"),
                       twipsRect(600, 570, 4320, 735));
    Option1 = makeOption(Frame1, "Option1", QStringLiteral("Both"), twipsRect(240, 300, 1020, 255));
    Option2 = makeOption(Frame1, "Option2", QStringLiteral("Male Only"), twipsRect(1260, 300, 1335, 255));
    Option3 = makeOption(Frame1, "Option3", QStringLiteral("Female Only"), twipsRect(2610, 300, 1455, 255));
    Option9 =
        makeOption(Frame4, "Option9", QStringLiteral("Marnek's List - Generate random names from my list of names"),
                   twipsRect(240, 300, 6300, 255));
    Option8 = makeOption(Frame4, "Option8", QStringLiteral("User List - Generate random names from your list of names"),
                         twipsRect(225, 1440, 6015, 255));
    Frame2 = makeFrame(this, "Frame2", QStringLiteral("Part Of Name"), twipsRect(120, 2460, 7800, 825));
    Option4 = makeOption(Frame2, "Option4", QStringLiteral("First and Last Name"), twipsRect(240, 360, 2100, 255));
    Option5 = makeOption(Frame2, "Option5", QStringLiteral("First Name Only"), twipsRect(2460, 360, 1695, 255));
    Option6 = makeOption(Frame2, "Option6", QStringLiteral("Last Name Only"), twipsRect(4290, 360, 1695, 255));
    Frame3 = makeFrame(this, "Frame3", QStringLiteral("How many names would you like to generate?"),
                       twipsRect(120, 3315, 7800, 825));
    // The text "Text1" lasts only until step 154 of Form_Load puts in the saved amount.
    Text1 = new QLineEdit(QStringLiteral("Text1"), Frame3);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("How many names would you like to generate?"));
    Text1->setGeometry(twipsRect(240, 300, 7305, 375));
    Frame6 = makeFrame(this, "Frame6", QStringLiteral("First Names"), twipsRect(120, 4170, 7800, 2805));
    ListView1 = makeListView(Frame6, "ListView1", m_firstNames, twipsRect(240, 300, 7320, 1320));
    PushButton2 = makeButton(Frame6, "PushButton2", QStringLiteral("Add First Name"), twipsRect(240, 1710, 3600, 405));
    PushButton6 = makeButton(Frame6, "PushButton6", QStringLiteral("Load First Names From File"),
                             twipsRect(3940, 1710, 3600, 405));
    PushButton4 = makeButton(Frame6, "PushButton4", QStringLiteral("Delete"), twipsRect(240, 2220, 7320, 405));
    Frame5 = makeFrame(this, "Frame5", QStringLiteral("Last Names"), twipsRect(120, 7020, 7800, 2805));
    ListView2 = makeListView(Frame5, "ListView2", m_lastNames, twipsRect(240, 300, 7320, 1320));
    PushButton5 = makeButton(Frame5, "PushButton5", QStringLiteral("Add Last Name"), twipsRect(240, 1710, 3600, 400));
    PushButton7 = makeButton(Frame5, "PushButton7", QStringLiteral("Load Last Names From File"),
                             twipsRect(3975, 1710, 3600, 405));
    PushButton3 = makeButton(Frame5, "PushButton3", QStringLiteral("Delete"), twipsRect(240, 2220, 7320, 405));
    PushButton1 = makeButton(this, "PushButton1", QStringLiteral("Start Generating"), twipsRect(120, 9945, 7800, 405));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipsRect(120, 10455, 7800, 405));
    // The range 0 to 100 matches the percent that generateNames passes to the callback in
    // PushButton1_Click.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // The bar shows this caption instead of a percentage; step 148 of a run puts it back.
    ProgressBar1->setFormat(QStringLiteral("Progress Bar"));
    ProgressBar1->setAlignment(Qt::AlignCenter);
    ProgressBar1->setTextVisible(true);
}

// What ties the controls together: names for screen readers, the option
// groups and their defaults, the keyboard order.
void Form1::groupControls()
{
    // Lists are announced by their frames' captions.
    ListView1->setAccessibleName(Frame6->title());
    ListView2->setAccessibleName(Frame5->title());
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));

    ListView1->setToolTip(kListTip);
    ListView2->setToolTip(kListTip);

    // Frame1 sits inside Frame4, and Qt's automatic exclusivity reaches into
    // nested frames: explicit groups keep the three groups apart.
    for (const auto &members :
         {QList<QRadioButton *>{Option9, Option8}, QList<QRadioButton *>{Option1, Option2, Option3},
          QList<QRadioButton *>{Option4, Option5, Option6}}) {
        // A QButtonGroup is exclusive by default, so each of the three lists makes one independent
        // choice.
        auto *group = new QButtonGroup(this);
        for (QRadioButton *option : members)
            group->addButton(option);
        tabToSelectedOption(members);
    }
    // These are the defaults as built. No handler runs yet, and restoreOptions may replace them.
    Option9->setChecked(true);
    Option1->setChecked(true);
    Option4->setChecked(true);

    // Keyboard order: Text1 first, so it holds the focus when the window opens.
    const QList<QWidget *> order{Text1,       ListView1,   PushButton2, PushButton6, PushButton4,
                                 ListView2,   PushButton5, PushButton7, PushButton3, PushButton1,
                                 PushButton8, Option9,     Option1,     Option2,     Option3,
                                 Option8,     Option4,     Option5,     Option6};
    // Each widget is chained to the next: 19 widgets give 18 setTabOrder calls, from Text1 to
    // Option6.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

void Form1::connectHandlers()
{
    for (const auto &[option, handler] : optionHandlers()) {
        // Only the option that becomes checked runs its handler, so a change within a group runs
        // exactly one handler. The button that loses the check runs none.
        connect(option, &QRadioButton::toggled, this, [this, handler = handler](bool checked) {
            if (checked)
                (this->*handler)();
        });
    }
    // Every edit is saved at once, so the amount survives to the next start.
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    // Enter in the amount box starts a run, as "Start Generating" does.
    connect(Text1, &QLineEdit::returnPressed, this, &Form1::PushButton1_Click);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &Form1::PushButton8_Click);
    // The event filter on Text1 passes Ctrl+Z on to this shortcut when the box has no typing to
    // undo.
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this, &Form1::UndoRemoval);
    // Text1 is filtered for FocusIn, to select the whole amount, and for ShortcutOverride, to free
    // Ctrl+Z.
    Text1->installEventFilter(this);

    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(PushButton6, &QPushButton::clicked, this, &Form1::PushButton6_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);

    connect(ListView1, &QTreeView::doubleClicked, this, &Form1::ListView1_DblClick);
    connect(ListView2, &QTreeView::doubleClicked, this, &Form1::ListView2_DblClick);
    // The views themselves are filtered for KeyPress, so that Delete removes the selected entry.
    ListView1->installEventFilter(this);
    ListView2->installEventFilter(this);
    // Name files dropped on a list panel are imported into it.
    // A list's viewport takes drags itself and would refuse them.
    for (QWidget *panel : {static_cast<QWidget *>(Frame6), static_cast<QWidget *>(Frame5), ListView1->viewport(),
                           ListView2->viewport()}) {
        panel->setAcceptDrops(true);
        panel->installEventFilter(this);
    }
    // A double-click below the last row counts too.
    ListView1->viewport()->installEventFilter(this);
    ListView2->viewport()->installEventFilter(this);

    using State = WindowPointer::State;
    // Over the frames, lists and the two source options, the pointer takes the Default state; over
    // the eight buttons, the Custom state.
    auto *arrow = new HoverRule(m_pointer, State::Default, this);
    for (QWidget *control : std::initializer_list<QWidget *>{this, Frame1, Frame2, Frame3, Frame4, Frame5, Frame6,
                                                             ListView1, ListView2, Option8, Option9})
        arrow->watch(control);
    auto *hand = new HoverRule(m_pointer, State::Custom, this);
    for (QPushButton *button :
         {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton6, PushButton7, PushButton8})
        hand->watch(button);
}

void Form1::Form_Load()
{
    // While m_loading is set, RefreshNameLists skips a refill of the same source and gender it has
    // just read. The guard clears the flag and the record on every way out, a thrown failure
    // included.
    m_loading = true;
    m_readWhileLoading.reset();
    const auto loaded = qScopeGuard([this] {
        m_loading = false;
        m_readWhileLoading.reset();
    });
    Operation op(m_services, this, errorTag(QStringLiteral("Form1"), QStringLiteral("Form_Load")));

    op.step(100, [&] { ApplySkin(this, *m_services.skin, m_services.programFolder); });

    loadHandPointer(op);

    op.step(108, [&] {
        // With next() giving values in [0, 1), d runs from 1 to 100. For example, 0.065 gives
        // floor(6.5) + 1 = 7, and only a 7 opens the home page, which happens on roughly one start
        // in a hundred.
        m_services.random->seed(secondsSinceMidnight());
        const int d = int(std::floor(m_services.random->next() * 100)) + 1;
        if (d == 7 && !m_services.homePage.isEmpty())
            m_services.shell->openUrl(QUrl(m_services.homePage));
    });

    op.step(126, [&] {
        setWindowTitle(kProductName);
        setWindowIcon(applicationIcon());
        // This shortened title becomes the caption of the program's message boxes, as in
        // PushButton1_Click and showHelp.
        m_services.applicationTitle = ApplicationTitle(kProductName);
    });

    // The columns and their widths are set before step 136 fills the lists.
    op.step(128, [&] { m_lastNames->addColumn(QStringLiteral("Last Names")); });
    op.step(130, [&] { ListView2->header()->resizeSection(0, twipsToPixels(6500)); });
    op.step(132, [&] { m_firstNames->addColumn(QStringLiteral("First Names")); });
    op.step(134, [&] { ListView1->header()->resizeSection(0, twipsToPixels(6500)); });

    // This first refill uses the options as built, Option9 and Option1, and records (BuiltIn,
    // Both). A restored handler asking for the same pair is then skipped.
    op.step(136, [&] { RefreshNameLists(); });

    Settings settings(*m_services.settings);
    restoreOptions(op, settings);

    op.step(154, [&] {
        // When the box already holds the saved text, setText would emit no textChanged, so
        // Text1_Change is called directly and the value is still written back.
        const QString amount = settings.text(QStringLiteral("Text1"), QStringLiteral("100"));
        if (Text1->text() == amount)
            Text1_Change();
        else
            Text1->setText(amount);
    });
}

// Steps 138 to 152: the eight options as last saved.
void Form1::restoreOptions(Operation &op, Settings &settings)
{
    // Each entry pairs an option with its step number and with the value it takes when nothing is
    // stored.
    const struct {
        int line;
        QRadioButton *option;
        bool byDefault;
    } restored[] = {{138, Option9, true},  {140, Option8, false}, {142, Option1, true},  {144, Option2, false},
                    {146, Option3, false}, {148, Option4, true},  {150, Option5, false}, {152, Option6, false}};
    // All eight values are read before any is applied: applying one runs its
    // handler, which saves its whole group from the screen over the group's
    // later keys. A value that cannot be read leaves its option as built.
    std::optional<bool> values[std::size(restored)];
    // The first pass only reads, so no handler can overwrite a key that is still unread.
    for (size_t i = 0; i < std::size(restored); ++i) {
        const auto &[line, option, byDefault] = restored[i];
        op.step(line, [&, option = option, byDefault = byDefault] {
            values[i] = settings.truth(option->objectName(), byDefault);
        });
    }
    // Values are applied in table order. For example, Option9 saved false and Option8 saved true:
    // Option9 is unchecked first without running a handler, then checking Option8 runs
    // Option8_Click, which saves both keys. If both are saved false, the group stays empty and
    // selectedSource returns None.
    for (size_t i = 0; i < std::size(restored); ++i) {
        if (values[i])
            op.step(restored[i].line, [&] { setOptionValue(restored[i].option, *values[i]); });
    }
}

void Form1::showLoaded()
{
    show();
    activateWindow();
    Text1->setFocus(Qt::OtherFocusReason);
    // The amount is selected outright as well, besides on the FocusIn that the filter sees.
    Text1_GotFocus();
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const bool dragging =
        event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop;
    // A drag over the viewport is handled as one over its frame. panelDropEvent's answer decides
    // whether the event stops here.
    if (dragging && (watched == Frame6 || watched == ListView1->viewport()))
        return panelDropEvent(Frame6, event);
    if (dragging && (watched == Frame5 || watched == ListView2->viewport()))
        return panelDropEvent(Frame5, event);
    // Not consumed: the line edit still gets its own focus handling after the selection.
    if (watched == Text1 && event->type() == QEvent::FocusIn) {
        Text1_GotFocus();
    } else if (watched == Text1 && event->type() == QEvent::ShortcutOverride
               && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo) && !Text1->isUndoAvailable()) {
        // The box claims Ctrl+Z even with no typing to undo; then it goes
        // to the window's shortcut, which puts back the last removal.
        event->ignore();
        return true;
    } else if (event->type() == QEvent::KeyPress && (watched == ListView1 || watched == ListView2)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == ListView1)
            ListView1_KeyDown(key);
        else
            ListView2_KeyDown(key);
        // Delete is swallowed so the view does not act on it as well; every other key reaches the
        // view.
        if (key == Qt::Key_Delete)
            return true;
    } else if (event->type() == QEvent::ToolTip
               && (watched == ListView1->viewport() || watched == ListView2->viewport())) {
        // The list's own tip everywhere over it, rows included: a row would
        // otherwise show its name instead of the advice.
        auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), kListTip, static_cast<QWidget *>(watched));
        return true;
    } else if (event->type() == QEvent::MouseButtonDblClick
               && (watched == ListView1->viewport() || watched == ListView2->viewport())) {
        // Qt's doubleClicked needs a row under the pointer; anywhere counts.
        const bool first = watched == ListView1->viewport();
        QTreeView *view = first ? ListView1 : ListView2;
        // On a row, the view's doubleClicked signal already calls the handler. Acting only where
        // no row lies keeps one double-click from removing twice.
        if (!view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid()) {
            if (first)
                ListView1_DblClick();
            else
                ListView2_DblClick();
        }
    }
    // Returning the base answer lets every other event reach its target unchanged.
    return QWidget::eventFilter(watched, event);
}

// Setting true selects the option and runs its selection handling, even when
// it was selected already; setting false only clears it, which may leave its
// group with no selection.
void Form1::setOptionValue(QRadioButton *option, bool value)
{
    if (value) {
        if (option->isChecked())
            runOptionHandler(option);
        else
            option->setChecked(true); // toggled runs the handler
        return;
    }
    if (!option->isChecked())
        return;
    // The group is never null here, since groupControls put all eight options in groups. An
    // exclusive group refuses to uncheck its checked button, so exclusivity is lifted for that one
    // call.
    QButtonGroup *group = option->group();
    group->setExclusive(false);
    option->setChecked(false);
    group->setExclusive(true);
}

std::array<std::pair<QRadioButton *, void (Form1::*)()>, 8> Form1::optionHandlers() const
{
    // Holds one entry per option, eight in all, shared by connectHandlers and runOptionHandler.
    return {{{Option1, &Form1::Option1_Click},
             {Option2, &Form1::Option2_Click},
             {Option3, &Form1::Option3_Click},
             {Option4, &Form1::Option4_Click},
             {Option5, &Form1::Option5_Click},
             {Option6, &Form1::Option6_Click},
             {Option8, &Form1::Option8_Click},
             {Option9, &Form1::Option9_Click}}};
}

void Form1::runOptionHandler(QRadioButton *option)
{
    // Each option appears once in the array, so at most one handler runs.
    for (const auto &[button, handler] : optionHandlers()) {
        if (button == option)
            (this->*handler)();
    }
}

void Form1::saveGroup(std::initializer_list<std::pair<const char *, QRadioButton *>> group)
{
    Settings settings(*m_services.settings);
    // Each key takes the option's state as shown on screen at that moment.
    for (const auto &[key, option] : group)
        settings.setTruth(QLatin1String(key), option->isChecked());
}

// The option handlers have no box of their own in the old program; their
// failures (a refill, a settings write) are reported with a tag that names
// the handler.
void Form1::genderSelected(const QString &handler)
{
    Operation op(m_services, this, errorTag(QStringLiteral("Form1"), handler));
    // The gender is saved first, then both lists are refilled, since it decides which built-in
    // names are read.
    op.step(100, [&] { saveGroup({{"Option1", Option1}, {"Option2", Option2}, {"Option3", Option3}}); });
    op.step(102, [&] { RefreshNameLists(); });
}

void Form1::partSelected(const QString &handler)
{
    Operation op(m_services, this, errorTag(QStringLiteral("Form1"), handler));
    // No refill here: the part only decides what a run draws from the lists already shown, through
    // selectedPart.
    op.step(100, [&] { saveGroup({{"Option4", Option4}, {"Option5", Option5}, {"Option6", Option6}}); });
}

void Form1::Option1_Click()
{
    genderSelected(QStringLiteral("Option1_Click"));
}

void Form1::Option2_Click()
{
    genderSelected(QStringLiteral("Option2_Click"));
}

void Form1::Option3_Click()
{
    genderSelected(QStringLiteral("Option3_Click"));
}

void Form1::Option4_Click()
{
    partSelected(QStringLiteral("Option4_Click"));
}

void Form1::Option5_Click()
{
    partSelected(QStringLiteral("Option5_Click"));
}

void Form1::Option6_Click()
{
    partSelected(QStringLiteral("Option6_Click"));
}

void Form1::Option8_Click()
{
    Operation op(m_services, this, errorTag(QStringLiteral("Form1"), QStringLiteral("Option8_Click")));
    // With the user's own lists, the buttons read Clear.
    op.step(100, [&] {
        PushButton4->setText(QStringLiteral("Clear"));
        PushButton3->setText(QStringLiteral("Clear"));
    });
    op.step(102, [&] { saveGroup({{"Option9", Option9}, {"Option8", Option8}}); });
    op.step(104, [&] {
        // Gender has no bearing on the user's lists; RefreshNameLists also leaves it out of its
        // load record for that source.
        for (QRadioButton *gender : {Option1, Option2, Option3})
            gender->setEnabled(false);
    });
    op.step(106, [&] {
        for (QPushButton *button : {PushButton2, PushButton3, PushButton4, PushButton5, PushButton6, PushButton7})
            button->setEnabled(true);
    });
    op.step(108, [&] { RefreshNameLists(); });
}

void Form1::Option9_Click()
{
    Operation op(m_services, this, errorTag(QStringLiteral("Form1"), QStringLiteral("Option9_Click")));
    op.step(100, [&] {
        // Puts back the Delete caption on both buttons for the built-in list.
        PushButton4->setText(QStringLiteral("Delete"));
        PushButton3->setText(QStringLiteral("Delete"));
    });
    op.step(102, [&] { saveGroup({{"Option9", Option9}, {"Option8", Option8}}); });
    op.step(104, [&] {
        // The gender choice applies again for the built-in list, so those options are enabled.
        for (QRadioButton *gender : {Option1, Option2, Option3})
            gender->setEnabled(true);
    });
    op.step(106, [&] { RefreshNameLists(); });
}

void Form1::Text1_Change()
{
    // No box of its own; a store that cannot be written is not worth
    // interrupting the typing for.
    try {
        // Only a Failure is swallowed; any other exception still passes to the caller.
        Settings(*m_services.settings).setText(QStringLiteral("Text1"), Text1->text());
    } catch (const Failure &) {
    }
}

void Form1::Text1_GotFocus()
{
    // Selects the whole amount, so the first key typed replaces it.
    Text1->setSelection(0, int(Text1->text().size()));
}

NameSource Form1::selectedSource() const
{
    if (Option8->isChecked())
        return NameSource::User;
    if (Option9->isChecked())
        return NameSource::BuiltIn;
    // Returned when neither source option is checked, which restoreOptions can bring about.
    return NameSource::None;
}

Gender Form1::selectedGender() const
{
    if (Option1->isChecked())
        return Gender::Both;
    if (Option2->isChecked())
        return Gender::Male;
    if (Option3->isChecked())
        return Gender::Female;
    return Gender::None;
}

void Form1::RefreshNameLists()
{
    const NameSource source = selectedSource();
    // With the user's list, gender is set to None in this key. A gender handler running during
    // load therefore matches the earlier read and skips the refill.
    const std::pair read{source, source == NameSource::User ? Gender::None : selectedGender()};
    if (m_loading && m_readWhileLoading == read)
        return;
    // The record is cleared before reading, so a failed refill leaves nothing to skip against.
    m_readWhileLoading.reset();
    enterBusy();
    try {
        // The busy state is left on both paths, and a failure is rethrown to the caller's
        // Operation.
        refillNameLists(m_services.databaseFile, source, selectedGender(), *m_firstNames, *m_lastNames);
    } catch (...) {
        leaveBusy();
        throw;
    }
    leaveBusy();
    if (m_loading)
        m_readWhileLoading = read;
}

void Form1::removeSelectedEntry(QTreeView *view, NameListModel &list)
{
    // Nothing is removed while a refill or a run holds the hourglass, or when the list is empty.
    if (isBusy() || list.count() == 0)
        return;
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // The view's rows count from 0 and the model's positions from 1, so the first selected row 0
    // is removed as position 1.
    list.removeAt(selected.first().row() + 1);
}

void Form1::ListView1_DblClick()
{
    removeSelectedEntry(ListView1, *m_firstNames);
}

void Form1::ListView2_DblClick()
{
    removeSelectedEntry(ListView2, *m_lastNames);
}

void Form1::ListView1_KeyDown(int keyCode)
{
    if (keyCode == Qt::Key_Delete)
        removeSelectedEntry(ListView1, *m_firstNames);
}

void Form1::ListView2_KeyDown(int keyCode)
{
    if (keyCode == Qt::Key_Delete)
        removeSelectedEntry(ListView2, *m_lastNames);
}

Form2 &Form1::form2()
{
    // The results window is made and loaded once only; later calls return the same window. Its
    // help request opens the help box over it.
    if (!m_form2) {
        m_form2 = std::make_unique<Form2>(m_services, this);
        connect(m_form2.get(), &Form2::helpRequested, this, [this] { showHelp(m_form2.get()); });
        m_form2->Form_Load();
    }
    return *m_form2;
}

} // namespace quillfen
