#pragma once

#include "core/bank/banktablemodel.h"
#include "core/bank/questionfiles.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QUndoStack;

namespace quizora {

class Desktop;
class ImportTextFit;

// The form that edits one record: the question, the four answers and the right answer.
class QuestionForm : public QDialog
{
    Q_OBJECT
public:
    explicit QuestionForm(QWidget *parent);

    void setRecord(const QuestionTexts &texts, int key);
    QuestionTexts texts() const;
    int key() const; // 1 to 4

    QLineEdit *field(int box) const
    {
        return m_fields[size_t(box)];
    } // 0 the question, 1 to 4 A to D
    QComboBox *rightAnswer() const { return m_rightAnswer; }
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    std::array<QLineEdit *, 5> m_fields {};
    QComboBox *m_rightAnswer = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

// Asks for a level, 1 to 15: where to move records, which level to export.
class LevelForm : public QDialog
{
    Q_OBJECT
public:
    // With `firstChoice`, a choice before level 1 whose level() is 0.
    LevelForm(QWidget *parent, const QString &title, const QString &prompt,
        const QString &firstChoice = {});
    int level() const; // 1 to 15, or 0 for the first choice
    QComboBox *levelCombo() const { return m_level; }
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    QComboBox *m_level = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

// The files to import: what would be imported and what skipped, and the level to import into.
class ImportForm : public QDialog
{
    Q_OBJECT
public:
    explicit ImportForm(QWidget *parent);
    int level() const;
    QComboBox *levelCombo() const { return m_level; }
    QPlainTextEdit *preview() const { return m_preview; }
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    QComboBox *m_level = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

// Every record of the fifteen category files in one table, to search, edit, delete, move,
// import and export, with every change undoable. A top-level window, not modal; the close box
// discards it.
class QuestionBankWindow : public QWidget
{
    Q_OBJECT
public:
    QuestionBankWindow(Desktop &desktop, const QuestionFiles &files, QWidget *owner);
    ~QuestionBankWindow() override;

    // Reads the bank; a file that cannot be read is named in a message.
    void load();

    BankTableModel *model() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *levelCombo() const { return m_level; }
    QTableView *table() const { return m_table; }
    QLabel *countLine() const { return m_counts; }
    QLabel *backupLine() const { return m_backupLine; }
    QPushButton *editButton() const { return m_editButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *moveButton() const { return m_moveButton; }
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QPushButton *undoButton() const { return m_undoButton; }
    QPushButton *redoButton() const { return m_redoButton; }
    QUndoStack *undoStack() const { return m_undoStack; }
    // The forms while they are open.
    QuestionForm *editForm() const { return m_editForm; }
    LevelForm *moveForm() const { return m_moveForm; }
    ImportForm *importForm() const { return m_importForm; }

    // Imports these files through the import form (the Import button asks for them first).
    void importFiles(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFilter();
    void showCounts();
    QList<RecordRef> selectedRecords() const;
    void edit();
    void saveEdit();
    void remove();
    void move();
    void finishMove();
    void chooseImport();
    void previewImport();
    void finishImport();
    void exportRecords();
    void push(const BankChange &change);
    void selectRecord(const RecordRef &record);
    ImportTextFit &fit();

    Desktop &m_desktop;
    QuestionFiles m_files;
    QPointer<QWidget> m_owner;
    BankTableModel *m_model = nullptr;
    QUndoStack *m_undoStack = nullptr;
    std::unique_ptr<ImportTextFit> m_fit;

    QLineEdit *m_search = nullptr;
    QComboBox *m_level = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_backupLine = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_moveButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_redoButton = nullptr;

    QPointer<QuestionForm> m_editForm;
    RecordRef m_edited;
    QPointer<LevelForm> m_moveForm;
    QList<RecordRef> m_moving;
    QPointer<ImportForm> m_importForm;
    QStringList m_importPaths;
    quint32 m_importSeed = 0;
};

} // namespace quizora
