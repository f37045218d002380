#pragma once

#include "frame/programwindow.h"

#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace quillfen {

class ResultsModel;
struct Services;

// The results window: made on first use, then only hidden and shown.
class Form2 : public ProgramWindow
{
    Q_OBJECT

public:
    Form2(Services &services, QWidget *mainWindow);
    ~Form2() override;

    void Form_Load();
    void PushButton8_Click(); // < Back
    void PushButton2_Click(); // Save Results
    void PushButton1_Click(); // ...
    void Text2_Change();

    ResultsModel &results() { return *m_results; }

Q_SIGNALS:
    // F1: the main window's help box, shown over this window.
    void helpRequested();

private:
    // What "Save Results" writes: Option4, Option5 and Option6 of this window.
    enum class SaveOutput { TextFile, TwoCells, OneCell };

    void buildControls();
    std::optional<SaveOutput> selectedOutput() const;
    void saveText();
    void saveWorkbook(SaveOutput output);

    QWidget *m_mainWindow;
    ResultsModel *m_results = nullptr;

    QPushButton *PushButton8 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QRadioButton *Option4 = nullptr;
    QRadioButton *Option5 = nullptr;
    QRadioButton *Option6 = nullptr;
    QTableView *ListView1 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *PushButton1 = nullptr;
    QPushButton *PushButton2 = nullptr;
};

} // namespace quillfen
