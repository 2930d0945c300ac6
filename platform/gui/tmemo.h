// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A multi-line text box used as a log: lines appended at the end, no limit, and the operator
// may scroll, select, copy and type into it. A log of a whole chip read byte by byte is half a
// million lines, so the text is kept compactly: one byte a character (the Windows Cyrillic
// code page, which every traffic line fits) in blocks of a buffer with a span per line; the rare line
// with a character outside it (a control picture, a foreign letter in a file name) is kept as
// it is beside them. Only the lines in view are ever turned into strings, and the view catches
// up with what was added a few times a second, so a flood of lines costs little.
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QStringList>
#include <QTimer>

class QAction;

class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    void add(const QString& line);
    // A line already in the box's code page, a byte a character, as a traffic line is made:
    // kept as it comes, without a turn through text.
    void addEncoded(const char* line, int n);
    void clear();
    // Every line, including those not yet shown.
    QStringList lines() const;
    QString lastLine() const;
    int lineCount() const;
    // Line i as it stands (0 <= i < lineCount()).
    QString line(int i) const;

    // Shows what is gathered now.
    void flush() const;

    // All of it, lines joined by line breaks.
    QString toPlainText() const;
    // Tab moves to the next control instead of typing a tab.
    void setTabChangesFocus(bool on) { tabChangesFocus_ = on; }
    bool tabChangesFocus() const { return tabChangesFocus_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    bool isReadOnly() const { return readOnly_; }

    // Keeps the time each line came (or was typed), for the saved file; the box shows none.
    void setLineTimes(bool on);
    // What a saved log holds: every line, UTF-8, each ended by a line feed, each after its
    // time ("2026-12-25 14:03:07.120  ") where lines keep their times.
    QByteArray savedText() const;

    // Where the caret is, line and column.
    int caretLine() const { return caret_.line; }
    int caretColumn() const { return caret_.col; }
    QString selectedText() const;

signals:
    // The operator asked to save the log to a file (the context menu, Ctrl+S in its window).
    void saveRequested();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Pos {
        int line = 0;
        int col = 0;
        auto operator<=>(const Pos&) const = default;
    };
    // A line's bytes in the buffer; kAside: the line is kept as text in aside_.
    struct Span {
        uint32_t start = 0;
        uint32_t length = 0;
    };
    static constexpr uint32_t kAside = UINT32_MAX;
    // The buffer grows by blocks, so that it never moves: a line is never split between two.
    static constexpr int kBlockBits = 16;
    static constexpr uint32_t kBlock = 1u << kBlockBits;

    int count() const { return int(spans_.size()); }
    void storeLine(int i, const QString& text);
    void insertLine(int i, const QString& text);
    void removeLines(int from, int n);
    void noteLength(int i, int length);

    // Editing at the caret, as the operator types.
    void insertText(const QString& text);
    void removeSelection();
    bool hasSelection() const { return anchor_ != caret_; }
    void moveCaret(Pos to, bool select);
    Pos clamp(Pos p) const;
    Pos posAt(const QPoint& viewportPoint) const;
    void ensureCaretVisible();
    void edited();

    void updateView();
    int lineHeight() const;
    int pageLines() const;

    bool putBytes(const QString& text, Span& span);
    // Where n bytes go in the buffer (never across two blocks), and at which offset.
    char* room(uint32_t n, uint32_t& start);
    // A line at the end, empty yet: its index.
    int newLine();
    void added(int i);
    void wholeViewChanged();
    const char* at(uint32_t offset) const { return blocks_[offset >> kBlockBits].get() + (offset & (kBlock - 1)); }

    std::vector<std::unique_ptr<char[]>> blocks_;
    uint32_t used_ = 0;  // where the next line's bytes go
    std::deque<Span> spans_;
    std::map<int, QString> aside_;
    // When each line came, milliseconds since the epoch; only with setLineTimes(true).
    bool lineTimes_ = false;
    std::deque<qint64> times_;
    void timeLines(int at, int n);
    QAction* saveAction_;
    int longest_ = 0;        // the most characters a line has had
    int longestLine_ = -1;   // which line that was
    int widest_ = 0;         // its width on screen
    bool longestMeasured_ = true;

    Pos caret_, anchor_;
    int wantedX_ = -1;  // the column a run of up/down keeps to, in pixels
    bool viewDirty_ = false;
    bool wholeView_ = false;   // what is shown changed other than by lines added
    int addedFrom_ = INT_MAX;  // the first line added since the view last caught up
    bool tabChangesFocus_ = false;
    bool readOnly_ = false;
    QTimer viewTimer_;
};
