#pragma once

#include "platform/print/PrintTypes.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

// One recorded drawing operation of a page. Positions and sizes are inches
// from the top-left corner of the sheet.
class TMWPrintCommand
{
public:
    enum Code : unsigned char {
        Line = 1,
        NextLine = 2,
        NewPage = 3, // never stored: pages are started by TMWPages::AddPage
        Graphic = 4,
        PageNumberMarker = 5,
        Detail = 6,
        Font = 7,
        HeaderInf = 12,
        Margins = 14,
        PageNumber = 16,
        TopOfPage = 18,
        SetY = 19,
        Text = 20,
        Column = 21,
    };

    explicit TMWPrintCommand(unsigned char code) : Command(code) {}
    virtual ~TMWPrintCommand() = default;

    unsigned char Command;
};

class TMWLine : public TMWPrintCommand
{
public:
    TMWLine(double x1, double y1, double x2, double y2, int lineWidth)
        : TMWPrintCommand(Line), X1(x1), Y1(y1), X2(x2), Y2(y2), LineWidth(lineWidth) {}
    double X1, Y1, X2, Y2;
    int LineWidth; // pixels of the 96-dpi layout, converted when drawn
};

class TMWGraphic : public TMWPrintCommand
{
public:
    TMWGraphic(double x, double y, double w, double h, QImage picture)
        : TMWPrintCommand(Graphic), X(x), Y(y), Width(w), Height(h), Picture(std::move(picture)) {}
    double X, Y, Width, Height;
    QImage Picture;
};

class TMWDetail : public TMWPrintCommand
{
public:
    TMWDetail(double top, double bottom) : TMWPrintCommand(Detail), Top(top), Bottom(bottom) {}
    double Top, Bottom;
};

class TMWFont : public TMWPrintCommand
{
public:
    TMWFont(QString name, int size, TFontStyles style)
        : TMWPrintCommand(Font), Name(std::move(name)), Size(size), Style(style) {}
    QString Name;
    int Size;
    TFontStyles Style;
};

class TMWHeaderInf : public TMWPrintCommand
{
public:
    TMWHeaderInf(int line, double y, QString text, QString fontName, int alignment, int size, TFontStyles style)
        : TMWPrintCommand(HeaderInf), Line(line), Y(y), Text(std::move(text)), FontName(std::move(fontName)),
          Alignment(alignment), Size(size), Style(style) {}
    int Line;
    double Y;
    QString Text;
    QString FontName;
    int Alignment;
    int Size;
    TFontStyles Style;
};

class TMWMargins : public TMWPrintCommand
{
public:
    TMWMargins(double top, double bottom, double left, double right)
        : TMWPrintCommand(Margins), Top(top), Bottom(bottom), Left(left), Right(right) {}
    double Top, Bottom, Left, Right;
};

class TMWPageNumber : public TMWPrintCommand
{
public:
    TMWPageNumber(double y, QString format, QString fontName, int alignment, int size, TFontStyles style,
                  bool showTotalPages)
        : TMWPrintCommand(PageNumber), Y(y), Format(std::move(format)), FontName(std::move(fontName)),
          Alignment(alignment), Size(size), Style(style), ShowTotalPages(showTotalPages) {}
    double Y;
    QString Format;
    QString FontName;
    int Alignment;
    int Size;
    TFontStyles Style;
    bool ShowTotalPages;
};

class TMWSetY : public TMWPrintCommand
{
public:
    explicit TMWSetY(double y) : TMWPrintCommand(SetY), Y(y) {}
    double Y;
};

class TMWText : public TMWPrintCommand
{
public:
    TMWText(double x, double y, QString text, QColor brushColor)
        : TMWPrintCommand(TMWPrintCommand::Text), X(x), Y(y), Text(std::move(text)), BrushColor(brushColor) {}
    double X; // as passed: -9999 and below means right-aligned when drawn
    double Y;
    QString Text;
    QColor BrushColor;
};

class TMWColumn : public TMWPrintCommand
{
public:
    TMWColumn(int index, double left, double width) : TMWPrintCommand(Column), Index(index), Left(left), Width(width) {}
    int Index;
    double Left, Width;
};

// One recorded page: its commands in the order of the operations.
class TMWPageList
{
public:
    int Count() const { return int(m_commands.size()); }
    const TMWPrintCommand *Command(int i) const { return m_commands[size_t(i)].get(); }
    void Add(std::unique_ptr<TMWPrintCommand> command) { m_commands.push_back(std::move(command)); }

private:
    std::vector<std::unique_ptr<TMWPrintCommand>> m_commands;
};

// The pages of the report being laid out, with the range to print.
class TMWPages
{
public:
    TMWPages();
    ~TMWPages();
    TMWPages(const TMWPages &) = delete;
    TMWPages &operator=(const TMWPages &) = delete;
    // Page stores alive in the program: a report's pages are one while it
    // is laid out and previewed, and none once it is done with.
    static int Alive();

    void AddPage();
    // Appends to the last page; with no page the command is dropped.
    void AddCommand(std::unique_ptr<TMWPrintCommand> command);
    // 1-based; nullptr past the last page.
    const TMWPageList *GetPage(int pageNo) const;
    int PagesAdded() const { return m_added; }
    int Count() const { return int(m_pages.size()); }

    int FirstPrintPage = 1;
    int LastPrintPage = 1;

private:
    std::vector<std::unique_ptr<TMWPageList>> m_pages;
    int m_added = 0;
};
