// SPDX-License-Identifier: GPL-3.0-or-later
// Automation objects of the in-memory spreadsheet application.
#include "AutomationObject.h"
#include "SpreadsheetApplication.h"
#include "Workbook.h"
#include "Worksheet.h"

#include <QFileInfo>

namespace {

// The workbook file format that SaveAs writes.
constexpr int WorkbookFileFormat = -4143;

// The member name without its parameter list, compared without regard to case.
bool isMember(const char *signature, const char *member)
{
    QByteArray name(signature);
    const int parenthesis = name.indexOf('(');
    // "Cells(int,int)" is cut to "Cells"; a name without a parenthesis is compared whole.
    if (parenthesis >= 0)
        name.truncate(parenthesis);
    return qstricmp(name.trimmed().constData(), member) == 0;
}

// Only trailing invalid values go; one in the middle keeps its place. An Add called with an
// invalid first argument and a sheet as the second still counts two arguments, so the sheet is
// still taken as the second.
QVariantList validArguments(QVariantList arguments)
{
    while (!arguments.isEmpty() && !arguments.last().isValid())
        arguments.removeLast();
    return arguments;
}

// The index is overwritten even when the conversion fails, so callers may use it only after a true
// result.
bool toIndex(const QVariant &argument, int *index)
{
    bool ok = false;
    *index = argument.toInt(&ok);
    return ok;
}

} // namespace

AutomationObject::AutomationObject(QObject *parent) : QObject(parent) {}

AutomationObject::~AutomationObject() = default;

// An unknown name leaves the object as it was. A known one replaces the application, while objects
// queried earlier keep their own shared pointers to the former one.
bool AutomationObject::setControl(const QString &control)
{
    if (control.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) != 0)
        return false;
    kind = Kind::Application;
    application = QSharedPointer<SpreadsheetApplication>::create();
    workbook.reset();
    worksheet.reset();
    return true;
}

AutomationObject *AutomationObject::querySubObject(const char *name, const QVariant &var1,
                                                   const QVariant &var2, const QVariant &var3,
                                                   const QVariant &var4, const QVariant &var5,
                                                   const QVariant &var6, const QVariant &var7,
                                                   const QVariant &var8)
{
    // Parameters left out arrive as invalid values, which the list overload trims. An explicit
    // invalid last argument therefore means the same as none.
    return querySubObject(name, QVariantList{var1, var2, var3, var4, var5, var6, var7, var8});
}

// The kind of this object selects which names are known, and each branch also checks the argument
// count. What it returns comes from subObject, which passes on the shared application, workbook
// and worksheet; the branch then sets what differs.
AutomationObject *AutomationObject::querySubObject(const char *name, const QVariantList &arguments)
{
    const QVariantList args = validArguments(arguments);
    const int count = args.size();
    switch (kind) {
    case Kind::Application:
        if (count == 0 && isMember(name, "Workbooks"))
            return subObject(Kind::Workbooks);
        if (count == 0 && isMember(name, "ActiveWorkbook")) {
            AutomationObject *object = subObject(Kind::Workbook);
            object->workbook = application->activeWorkbook();
            // Without an open workbook the new object would hold a null pointer that later calls
            // dereference, so it is deleted and null returned.
            if (object->workbook.isNull()) {
                delete object;
                return nullptr;
            }
            return object;
        }
        return nullptr;
    case Kind::Workbooks:
        if (count == 0 && isMember(name, "Add")) {
            AutomationObject *object = subObject(Kind::Workbook);
            object->workbook = application->addWorkbook();
            return object;
        }
        return nullptr;
    case Kind::Workbook:
        if (count == 0 && isMember(name, "Sheets"))
            return subObject(Kind::Sheets);
        return nullptr;
    case Kind::Sheets: {
        // Reading past the end of the list with value() gives an invalid QVariant, so Add without
        // arguments reaches addSheet as two invalid ones.
        if (count <= 2 && isMember(name, "Add"))
            return addSheet(args.value(0), args.value(1));
        int index = 0;
        // The conversion must come before the bounds, which read the index it fills. With three
        // sheets 1 to 3 pass, and Item(3) becomes sheet 2 of the workbook's zero-based list.
        if (count == 1 && isMember(name, "Item") && toIndex(args.at(0), &index) && index >= 1 &&
            index <= workbook->sheetCount()) {
            AutomationObject *object = subObject(Kind::Worksheet);
            object->worksheet = workbook->sheet(index - 1);
            return object;
        }
        return nullptr;
    }
    case Kind::Worksheet: {
        // A default range is invalid, so a name or argument list that matches no branch below ends
        // at the same null return as an address beyond the sheet.
        CellRange cells;
        int row = 0;
        int column = 0;
        if (count == 2 && isMember(name, "Cells") && toIndex(args.at(0), &row) &&
            toIndex(args.at(1), &column))
            cells = CellRange(row, column, row, column);
        else if (count == 1 && isMember(name, "Range") && args.at(0).type() == QVariant::String)
            cells = CellRange::fromAddress(args.at(0).toString());
        else if (count == 0 && isMember(name, "UsedRange"))
            cells = worksheet->usedRange();
        // An empty range such as "B2:B1" is valid and still gives an object; Cells(65537,1) does
        // not.
        if (!cells.isValid())
            return nullptr;
        AutomationObject *object = subObject(Kind::Range);
        object->range = cells;
        return object;
    }
    case Kind::Range:
        if (count == 0 && isMember(name, "Columns")) {
            AutomationObject *object = subObject(Kind::Columns);
            // The range has to be handed on here, because subObject doesn't copy it.
            object->range = range;
            return object;
        }
        return nullptr;
    case Kind::None:
    case Kind::Columns:
        return nullptr;
    }
    return nullptr;
}

QVariant AutomationObject::dynamicCall(const char *name, const QVariant &var1, const QVariant &var2,
                                       const QVariant &var3, const QVariant &var4,
                                       const QVariant &var5, const QVariant &var6,
                                       const QVariant &var7, const QVariant &var8)
{
    return dynamicCall(name, QVariantList{var1, var2, var3, var4, var5, var6, var7, var8});
}

// Works like querySubObject, by kind, then name and argument count, but acts on the object instead
// of returning another. Whatever matches nothing falls out of the switch to the invalid QVariant
// at the end.
QVariant AutomationObject::dynamicCall(const char *name, const QVariantList &arguments)
{
    const QVariantList args = validArguments(arguments);
    const int count = args.size();
    switch (kind) {
    case Kind::Application:
        // SetVisible needs nothing: no window is ever shown.
        if (count == 0 && isMember(name, "Quit"))
            application->quit();
        break;
    case Kind::Workbooks:
        // Called this way, Add gives no object back; the query form returns the new workbook.
        if (count == 0 && isMember(name, "Add"))
            application->addWorkbook();
        break;
    case Kind::Workbook:
        if (isMember(name, "SaveAs"))
            return saveAs(args);
        if (count == 1 && isMember(name, "Close")) {
            // The order of the tests decides: Close(false) and a workbook without a file name
            // count as saved without writing. Otherwise the file is written under its own name,
            // without the DisplayAlerts check that SaveAs makes. If that fails, the workbook stays
            // open and the call returns false.
            const bool saved = !args.at(0).toBool() || workbook->fileName().isEmpty() ||
                               workbook->saveAs(workbook->fileName());
            if (saved)
                application->closeWorkbook(workbook.data());
            return saved;
        }
        break;
    case Kind::Range:
        // Since trailing invalid arguments are trimmed, Value with a single invalid QVariant reads
        // the range instead of writing to it. More than one argument does nothing.
        if (isMember(name, "Value")) {
            if (count == 0)
                return value();
            if (count == 1)
                setValue(args.at(0));
        } else if (count == 1 && isMember(name, "SetNumberFormat") &&
                   args.at(0).type() == QVariant::String) {
            worksheet->setNumberFormat(range, args.at(0).toString());
        }
        break;
    case Kind::Columns:
        // Only the first and last column matter here; the rows of the range play no part.
        if (count == 0 && isMember(name, "AutoFit"))
            worksheet->autoFit(range.firstColumn, range.lastColumn);
        break;
    case Kind::None:
    case Kind::Sheets:
    case Kind::Worksheet:
        break;
    }
    return QVariant();
}

QVariant AutomationObject::saveAs(const QVariantList &arguments) const
{
    // Only what the writer can honour is accepted: it neither encrypts, nor marks a file
    // read-only recommended, nor keeps backups.
    QVariantList args{QString(), WorkbookFileFormat, QString(), QString(), false, false};
    // The size check also keeps the copy below inside the list of defaults.
    if (arguments.isEmpty() || arguments.size() > args.size())
        return false;
    // Given arguments replace the defaults from the front, so a file name alone keeps the format
    // and the other four values. An invalid value in the middle replaces its default too: as the
    // format it fails the conversion and the save is refused.
    std::copy(arguments.begin(), arguments.end(), args.begin());
    const QString fileName = args.at(0).toString();
    bool formatOk = false;
    const int format = args.at(1).toInt(&formatOk);
    if (fileName.isEmpty() || !formatOk || format != WorkbookFileFormat ||
        !args.at(2).toString().isEmpty() || !args.at(3).toString().isEmpty() ||
        args.at(4).toBool() || args.at(5).toBool())
        return false;
    // To replace an existing file the caller must first set DisplayAlerts to false.
    if (application->displayAlerts && QFileInfo::exists(fileName))
        return false;
    return workbook->saveAs(fileName);
}

AutomationObject *AutomationObject::addSheet(const QVariant &before, const QVariant &after) const
{
    // The new sheet goes before or after a sheet of this workbook, before the first when
    // neither is given.
    auto sheetIndex = [this](const QVariant &argument) {
        // The cast gives null for an argument that holds no automation object, which ends in -1
        // like a wrong kind or a sheet of another workbook.
        const auto *object = qobject_cast<const AutomationObject *>(argument.value<QObject *>());
        return object && object->kind == Kind::Worksheet && object->workbook == workbook
                   ? workbook->indexOf(object->worksheet.data())
                   : -1;
    };
    int index = 0;
    // Two positions at once are refused rather than one being preferred.
    if (before.isValid() && after.isValid())
        return nullptr;
    if (before.isValid() || after.isValid()) {
        index = before.isValid() ? sheetIndex(before) : sheetIndex(after);
        if (index < 0)
            return nullptr;
        // For the sheet at index 1, "before" inserts at 1 and moves that sheet on, while "after"
        // inserts at 2. With neither, the index stays 0.
        index += after.isValid() ? 1 : 0;
    }
    AutomationObject *object = subObject(Kind::Worksheet);
    // The object's workbook already came from subObject, so the new sheet can itself serve as the
    // position in a later Add.
    object->worksheet = workbook->insertSheet(index);
    return object;
}

// The cast to QObject makes the variant hold the type that addSheet asks for. It stores a bare
// pointer, so this object must live until the call that uses it has returned.
QVariant AutomationObject::asVariant()
{
    return QVariant::fromValue(static_cast<QObject *>(this));
}

// The new object has no parent, so nothing but the caller deletes it. It shares ownership of the
// application, workbook and worksheet, but starts with an invalid range.
AutomationObject *AutomationObject::subObject(Kind subKind) const
{
    auto *object = new AutomationObject;
    object->kind = subKind;
    object->application = application;
    object->workbook = workbook;
    object->worksheet = worksheet;
    return object;
}

// Being a property, Value can be read on an object of another kind, which may have no worksheet;
// the check returns an invalid QVariant there.
QVariant AutomationObject::value() const
{
    if (kind != Kind::Range)
        return QVariant();
    return worksheet->values(range);
}

void AutomationObject::setValue(const QVariant &value)
{
    if (kind == Kind::Range)
        worksheet->setValues(range, value);
}

// False before setControl, when there is no application yet. Objects reached from the application
// read the same shared flag, so they see a change at once.
bool AutomationObject::displayAlerts() const
{
    return application && application->displayAlerts;
}

// Only the application object may change the flag; on other kinds the call is ignored.
void AutomationObject::setDisplayAlerts(bool on)
{
    if (kind == Kind::Application)
        application->displayAlerts = on;
}
