#pragma once

#include "namestore/namestore.h"
#include "frame/programwindow.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QStringList>

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace quillfen {

class DrawPool;
class Form2;
class NameListModel;
class Operation;
class Settings;
enum class NamePart;
struct Services;

// The main window.
class Form1 : public ProgramWindow
{
    Q_OBJECT

public:
    explicit Form1(Services &services);
    ~Form1() override;

    // The start-up steps, then the window shows with the focus in Text1.
    void Form_Load();
    void showLoaded();

    // List options.
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Option5_Click();
    void Option6_Click();
    void Option8_Click();
    void Option9_Click();

    void Text1_Change();
    void Text1_GotFocus();

    void PushButton1_Click(); // Start Generating
    void PushButton2_Click(); // Add First Name
    void PushButton3_Click(); // Delete/Clear last names
    void PushButton4_Click(); // Delete/Clear first names
    void PushButton5_Click(); // Add Last Name
    void PushButton6_Click(); // Load First Names From File
    void PushButton7_Click(); // Load Last Names From File
    void PushButton8_Click(); // Help
    // The help box over the given window; F1 shows it on both windows.
    void showHelp(QWidget *owner);

    // Ctrl+Z: puts back what the last Delete or Clear removed from the
    // database, once.
    void UndoRemoval();
    bool canUndoRemoval() const { return !m_removed.empty(); }

    void ListView1_DblClick();
    void ListView2_DblClick();
    void ListView1_KeyDown(int keyCode);
    void ListView2_KeyDown(int keyCode);

    // Refills both lists from the database for the selected source and
    // gender, in the busy state. Failures pass to the caller.
    void RefreshNameLists();

    NameSource selectedSource() const;
    Gender selectedGender() const;

    bool isBusy() const { return m_pointer.state() == WindowPointer::State::Hourglass; }
    void enterBusy() { m_pointer.setState(WindowPointer::State::Hourglass); }
    void leaveBusy() { m_pointer.setState(WindowPointer::State::Default); }

    NameListModel &firstNames() { return *m_firstNames; }
    NameListModel &lastNames() { return *m_lastNames; }

    // The results window, made and loaded on first use.
    Form2 &form2();
    bool hasForm2() const { return m_form2 != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void makeNameLists();
    void placeControls();
    void groupControls();
    void connectHandlers();
    void setOptionValue(QRadioButton *option, bool value);
    void restoreOptions(Operation &op, Settings &settings);
    void runOptionHandler(QRadioButton *option);
    // Each option button with its selection handler.
    std::array<std::pair<QRadioButton *, void (Form1::*)()>, 8> optionHandlers() const;
    void saveGroup(std::initializer_list<std::pair<const char *, QRadioButton *>> group);
    void genderSelected(const QString &handler);
    void partSelected(const QString &handler);
    // The part of a name to draw, as Option4 to Option6 choose it.
    NamePart selectedPart() const;
    void removeSelectedEntry(QTreeView *view, NameListModel &list);
    void addName(const QString &handler, const QString &prompt, ImportKind kind);
    // The dialog's choice, or dropped files when given.
    void loadNames(const QString &handler, ImportKind kind, const QStringList *dropped = nullptr);
    // Drag and drop onto a list panel imports as its Load button does.
    bool panelDropEvent(QWidget *panel, QEvent *event);
    struct Removed;
    void rememberRemoved(std::vector<Removed> &&removed);

    NameListModel *m_firstNames = nullptr;
    NameListModel *m_lastNames = nullptr;
    std::unique_ptr<Form2> m_form2;
    // The lists as the draws see them, kept until a list changes: preparing
    // them costs more than drawing a million names.
    std::shared_ptr<const DrawPool> m_firstPool;
    std::shared_ptr<const DrawPool> m_lastPool;
    // The rows the last Delete or Clear removed, as stored, each with the
    // insert that puts it back into its table.
    struct Removed {
        const char *insert;
        QStringList names;
    };
    std::vector<Removed> m_removed;
    // While the window loads, the lists as last read in full: the restored
    // options' handlers then skip a refill of the same source and gender,
    // which nothing could have changed in between.
    bool m_loading = false;
    std::optional<std::pair<NameSource, Gender>> m_readWhileLoading;

    QPushButton *PushButton1 = nullptr;
    QPushButton *PushButton2 = nullptr;
    QPushButton *PushButton3 = nullptr;
    QPushButton *PushButton4 = nullptr;
    QPushButton *PushButton5 = nullptr;
    QPushButton *PushButton6 = nullptr;
    QPushButton *PushButton7 = nullptr;
    QPushButton *PushButton8 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QGroupBox *Frame5 = nullptr;
    QGroupBox *Frame6 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QRadioButton *Option3 = nullptr;
    QRadioButton *Option4 = nullptr;
    QRadioButton *Option5 = nullptr;
    QRadioButton *Option6 = nullptr;
    QRadioButton *Option8 = nullptr;
    QRadioButton *Option9 = nullptr;
    QLineEdit *Text1 = nullptr;
    QTreeView *ListView1 = nullptr;
    QTreeView *ListView2 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
};

} // namespace quillfen
