/* Quillfen skin: a quiet, flat look. Geometry and fonts stay as laid out.
   Every rule that sets a background sets its text colour too, so a dark
   desktop colour scheme cannot put light text on these light fills. */

QWidget#Form1, QWidget#Form2 {
    background-color: #eef1f4;
    color: #1f2a35;
}

QGroupBox {
    background-color: #eef1f4;
    color: #2b3a48;
    border: 1px solid #c3ccd5;
    border-radius: 4px;
    margin-top: 8px;
}

QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 3px;
    color: #2b3a48;
}

QRadioButton {
    background-color: transparent;
    color: #1f2a35;
    spacing: 5px;
}

QRadioButton:disabled {
    color: #8a96a3;
}

QRadioButton::indicator {
    width: 11px;
    height: 11px;
    border: 1px solid #6f8296;
    border-radius: 6px;
    background-color: #ffffff;
}

QRadioButton::indicator:checked {
    background-color: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
                                      stop: 0 #2f5d8a, stop: 0.5 #2f5d8a, stop: 0.6 #ffffff, stop: 1 #ffffff);
}

QRadioButton::indicator:disabled {
    border-color: #b5c0cb;
    background-color: #f3f5f7;
}

QPushButton {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fdfdfe, stop: 1 #e3e8ee);
    border: 1px solid #9fb0c1;
    border-radius: 4px;
    color: #1d2b38;
    padding: 0;
}

QPushButton:hover {
    border-color: #2f5d8a;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 1 #d8e4f0);
}

QPushButton:pressed {
    background-color: #c9d8e8;
}

/* A focus frame that stands out from the hover border. */
QPushButton:focus {
    border: 2px solid #1f4a75;
}

QLineEdit {
    background-color: #ffffff;
    color: #1d2b38;
    border: 1px solid #9fb0c1;
    border-radius: 3px;
    padding: 0 4px;
    selection-background-color: #2f5d8a;
    selection-color: #ffffff;
}

/* The main window's lists are trees, the long results list a table. */
QTreeView, QTableView {
    background-color: #ffffff;
    color: #1d2b38;
    alternate-background-color: #f6f8fa;
    border: 1px solid #9fb0c1;
    selection-background-color: #2f5d8a;
    selection-color: #ffffff;
}

QHeaderView::section {
    background-color: #e3e8ee;
    border: 0;
    border-bottom: 1px solid #c3ccd5;
    padding: 1px 4px;
    color: #2b3a48;
}

QProgressBar {
    background-color: #ffffff;
    border: 1px solid #9fb0c1;
    border-radius: 4px;
    text-align: center;
    color: #1d2b38;
}

QProgressBar::chunk {
    background-color: #8fb3d6;
    border-radius: 3px;
}
