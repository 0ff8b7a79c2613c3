/*
 * Builds a description of the database in memory and turns parts of it into SQL text; nothing here
 * touches a database. Small helpers make columns and constraints, buildSchema strings them into
 * tables, and schemaTables keeps the one finished list that lookups and statement builders work
 * from. The version number each item carries decides whether it appears in a CREATE TABLE for a
 * given version. The order of the list is the order of creation, so a table has to stand after the
 * tables its foreign keys refer to.
 */
#include "database/Schema.h"

namespace bx::database {

namespace {

using Kind = Constraint::Kind;
using Nulls = Index::Nulls;

// In these helpers a trailing number is the version of arrival, not a size: text("Family_Marker",
// 3) is a plain TEXT column since version 3. Without it the column counts as there from version 1.
Column counter(const char *name, int since = 1) { return {name, DataType::Counter, 0, since}; }
Column longCol(const char *name, int since = 1) { return {name, DataType::Long, 0, since}; }
// DataType::Integer is the 16-bit type here and typeWord writes it as SHORT; use longCol for a
// column that refers to a counter.
Column shortCol(const char *name, int since = 1) { return {name, DataType::Integer, 0, since}; }
Column byteCol(const char *name, int since = 1) { return {name, DataType::Byte, 0, since}; }
Column singleCol(const char *name, int since = 1) { return {name, DataType::Single, 0, since}; }
Column currency(const char *name, int since = 1) { return {name, DataType::Currency, 0, since}; }
Column yesNo(const char *name, int since = 1) { return {name, DataType::Boolean, 0, since}; }
Column date(const char *name, int since = 1) { return {name, DataType::DateTime, 0, since}; }
Column text(const char *name, int since = 1) { return {name, DataType::Text, 0, since}; }
// Here the first number is the size and the second the version: textN("Pupil_Marker", 10, 2) is
// TEXT(10) since version 2, and textN("Pupil_Gender", 1) is one character since version 1.
Column textN(const char *name, int size, int since = 1) { return {name, DataType::Text, size, since}; }

// The two empty braces are refTable and refColumns, which have a meaning for foreign keys alone. A
// constraint must not be given an earlier version than its columns, or a CREATE TABLE for a
// version in between would name a column it does not contain.
Constraint primaryKey(const char *name, QStringList columns, int since = 1)
{
    return {Kind::PrimaryKey, name, std::move(columns), {}, {}, since};
}
Constraint unique(const char *name, QStringList columns, int since = 1)
{
    return {Kind::Unique, name, std::move(columns), {}, {}, since};
}
// Takes exactly one column on each side. addColumnStatement relies on that form, because it
// attaches a key to a new column only when the key names that column alone.
Constraint foreignKey(const char *name, const char *column, const char *refTable,
                      const char *refColumn, int since = 1)
{
    return {Kind::ForeignKey, name, {column}, refTable, {refColumn}, since};
}

QList<Column> standardValuesColumns()
{
    QList<Column> columns{
        longCol("stndrd_id"),
        text("School_Name"), text("School_Principle"), text("School_Address"),
        text("School_Telephone"), text("Cheque_Payments"), text("Course_Payment_Details"),
        text("Discounts"), text("Notice_Period"), singleCol("Deflt_Course_Hourly_Rate"),
        text("Exam_Payment_Details"), text("Exam_Arrival"), text("Exam_Notices"),
        singleCol("Deflt_Exam_Hourly_Rate"),
        text("Show_Payment_Details"), text("Show_Arrival"), text("Show_Notices"),
        singleCol("Show_Cost_per_Pupil"),
        text("Outing_Payment_Details"), text("Outing_Arrival"), text("Outing_Notices"),
        text("Competition_Payment_Details", 2), text("Competition_Arrival", 2),
        text("Competition_Notices", 2),
        text("Spare_Payment_Details", 2), text("Spare_Arrival", 2), text("Spare_Notices", 2),
    };
    // Adds sixteen columns, Discount_1 and txt_Discount_1 up to Discount_8 and txt_Discount_8.
    // With the six texts above marked 2 they make 22 columns of version 2, which DB_Upgrade_1_to_2
    // finds by that number, so changing it here changes that step.
    for (int i = 1; i <= 8; ++i) {
        columns.append({QStringLiteral("Discount_%1").arg(i), DataType::Text, 0, 2});
        columns.append({QStringLiteral("txt_Discount_%1").arg(i), DataType::Text, 0, 2});
    }
    return columns;
}

// Each entry gives name, failure label, version, invoice flag, columns, constraints and indexes,
// in that order. The invoice flag decides whether DB_Create_Database makes the table itself or
// leaves it to DB_Create_Invoice_Tables.
QList<Table> buildSchema()
{
    QList<Table> tables;

    tables.append({"Sys_tab", "Sys table", 1, false,
        {byteCol("s_DB_Type"), date("s_Creation_Date"), date("s_Backup_Date"),
         text("s_Backup_filename")},
        {}, {}});

    // The version 7 address columns stand in the middle of the list, but an older file receives
    // them later through ALTER TABLE. Address columns by name, not by position.
    tables.append({"Families", "Families", 1, false,
        {counter("Family_id"), text("Family_Name"), text("Family_Address"),
         text("Family_Address2", 7), text("Family_Address3", 7), text("Family_Address4", 7),
         text("Family_PostCode"), text("Family_Phone_1"), text("Family_Phone_2"),
         text("Family_Notes"), text("Family_Marker", 3), text("Family_Correspondence", 4)},
        {primaryKey("Family_PK", {"Family_id"}),
         unique("Family_Uniq", {"Family_Name", "Family_Address"})},
        {}});

    // Constraints may spell a column in another letter case than the column list, as
    // Pupil_Firstname does for Pupil_FirstName. Lookups here ignore case, while the SQL carries
    // each spelling as written.
    tables.append({"Pupils", "Pupils", 1, false,
        {counter("Pupil_id"), text("Pupil_FirstName"), text("Pupil_SurName"),
         date("Pupil_Birthdate"), date("Pupil_Startdate", 7), textN("Pupil_Gender", 1),
         longCol("Pupil_Family_Id"), textN("Pupil_Marker", 10, 2), text("Pupil_Ref_Num", 2),
         text("Pupil_Ref_Num2", 7), text("Pupil_Ref_Num3", 7), text("Pupil_Ref_Num4", 7),
         text("Pupil_Medical", 2), text("Pupil_E_Mail", 3), text("Pupil_Special_Needs", 3),
         text("Pupil_Notes", 3), text("Pupil_Regn_Fee", 7), text("Pupil_Ethnicity", 7)},
        {primaryKey("Pupils_PK", {"Pupil_id"}),
         unique("Pupil_Uniq", {"Pupil_Family_id", "Pupil_Firstname"}),
         foreignKey("FKeyP", "Pupil_Family_Id", "Families", "Family_Id")},
        {}});

    // Before Exams, Courses and Exam_Results: their foreign keys refer to it.
    tables.append({"Teachers", "Teachers", 8, false,
        {counter("Teacher_id", 8), text("Teacher_Name", 8), text("Teacher_SurName", 8),
         text("Teacher_NickName", 8), text("Teacher_Address", 8), text("Teacher_Phone1", 8),
         text("Teacher_Phone2", 8), text("Teacher_Ref1", 8), text("Teacher_Ref2", 8),
         shortCol("Teacher_Exam_No", 8), text("Teacher_Description", 8),
         text("Teacher_Notes", 8)},
        {primaryKey("Teacher_PK", {"Teacher_id"}, 8),
         unique("Teacher_Nickname", {"Teacher_NickName"}, 8),
         unique("Teacher_Uniq", {"Teacher_Name", "Teacher_SurName"}, 8)},
        {}});

    // Exams_Uniq covers three columns together, so the same type and dance may appear at levels 1
    // and 2 but not twice at level 1. FKeyExamT is marked 8 like its column Exam_Teacher, so both
    // are left out together for version 7.
    tables.append({"Exams", "Exams", 1, false,
        {counter("Exam_id"), byteCol("Exam_Type"), text("Exam_Title"), text("Exam_Dance"),
         shortCol("Exam_Level"), shortCol("Exam_Duration"), singleCol("Exam_Price"),
         singleCol("Exam_Expenses"), text("Exam_Notes"), text("Exam_Notes_M", 8),
         text("Exam_Grade", 3), text("Exam_Faculty", 8), text("Exam_Branch", 8),
         text("Exam_Category", 8), longCol("Exam_Teacher", 8), text("Exam_Marker", 3),
         text("Exam_Description", 3)},
        {primaryKey("Exams_PK", {"Exam_id"}),
         unique("Exams_Title", {"Exam_Title"}),
         unique("Exams_Uniq", {"Exam_Type", "Exam_Dance", "Exam_Level"}),
         foreignKey("FKeyExamT", "Exam_Teacher", "Teachers", "Teacher_Id", 8)},
        {}});

    // Course_Teacher holds a text since version 2 and Course_Teacher_id a reference since version
    // 8; the step to version 8 fills Teachers from the distinct texts. The index on Day_of_Week
    // disallows nulls, so a course needs a day.
    tables.append({"Courses", "Courses", 1, false,
        {counter("Course_id"), text("Course_Title"), text("Description"),
         shortCol("Lesson_Duration"), shortCol("Day_of_Week"), date("Course_Time"),
         textN("Course_Start_txt", 9), textN("Course_End_txt", 9),
         singleCol("Course_LessonPrice"), text("Course_Notes"), text("Course_Teacher", 2),
         text("Course_Type", 2), yesNo("Course_Suppressed", 5), yesNo("Course_Cancelled", 5),
         text("Course_Location", 5), longCol("Course_Teacher_id", 8)},
        {primaryKey("Courses_PK", {"Course_id"}),
         unique("Courses_Tile", {"Course_Title"}),
         foreignKey("FKeyCourseT", "Course_Teacher_id", "Teachers", "Teacher_Id", 8)},
        {{"Courses_Day", {"Day_of_Week"}, Nulls::Disallow, 1, {}}}});

    // The unique pair lets a pupil register for many courses and a course hold many pupils, but
    // the same pupil and course can be paired just once.
    tables.append({"Register_Courses", "Register_Courses", 1, false,
        {counter("Register_id"), longCol("Pupil_id"), longCol("Course_id")},
        {primaryKey("Register_PK", {"Register_id"}),
         unique("Register_Uniq", {"Pupil_id", "Course_id"}),
         foreignKey("FKeyRCP", "Pupil_id", "Pupils", "Pupil_Id"),
         foreignKey("FKeyRCC", "Course_id", "Courses", "Course_Id")},
        {}});

    // The date is part of Results_Uniq, so a pupil can have the same exam again on another day.
    // DB_Upgrade_7_to_8 drops this constraint and adds it back from this entry, so an edit here
    // also alters that step. The two indexes arrived later, in versions 6 and 9.
    tables.append({"Exam_Results", "Exam_Results", 1, false,
        {counter("Results_id"), longCol("Results_Pupil_id"), longCol("Results_Exam_id"),
         longCol("Results_Teacher_id", 8), date("Results_Date"), text("Results_Time_txt"),
         shortCol("Results_Order", 8), shortCol("Results_Mark"), text("Results_Grade", 4)},
        {primaryKey("Results_PK", {"Results_id"}),
         unique("Results_Uniq", {"Results_Pupil_id", "Results_Exam_id", "Results_Date"}),
         foreignKey("FKeyERP", "Results_Pupil_id", "Pupils", "Pupil_Id"),
         foreignKey("FKeyERE", "Results_Exam_id", "Exams", "Exam_Id"),
         foreignKey("FKeyERT", "Results_Teacher_id", "Teachers", "Teacher_Id", 8)},
        {{"Activity_Dates", {"Results_Date"}, Nulls::Disallow, 6, {}},
         {"Results_PE", {"Results_Pupil_id", "Results_Exam_id"}, Nulls::Disallow, 9, {}}}});

    // The date is the primary key, which allows one title per day however many exams fall on it.
    tables.append({"Activity_Titles", "Activity_Titles", 8, false,
        {date("ActT_Date", 8), text("ActT_Title", 8)},
        {primaryKey("ActT_PK", {"ActT_Date"}, 8)},
        {}});

    // Names and start dates are unique, end dates are not, and no constraint here keeps two terms
    // from overlapping.
    tables.append({"Term_Dates", "Term_Dates", 1, false,
        {counter("Term_Id"), text("Term_Name"), date("Term_Start"), date("Term_End")},
        {primaryKey("Term_PK", {"Term_Id"}),
         unique("Term_UniqName", {"Term_Name"}),
         unique("Term_UniqStart", {"Term_Start"})},
        {}});

    // Has no counter of its own: a row is identified by term and day number together, through the
    // unique constraint.
    tables.append({"Number_Lessons", "Number_Lessons", 1, false,
        {longCol("Term_Id"), shortCol("Day_Number"), shortCol("Num_Lessons"),
         date("First_Date"), date("Last_Date"), text("Hols_Str")},
        {unique("NumLess_UK", {"Term_Id", "Day_Number"}),
         foreignKey("FKeyNL1", "Term_Id", "Term_Dates", "Term_Id")},
        {}});

    // The day itself is the key, so entering the same day off twice is refused.
    tables.append({"Holidays", "Holidays", 1, false,
        {date("Day_Off")},
        {primaryKey("Holidays_PK", {"Day_Off"})},
        {}});

    // No key or unique constraint, so the schema itself does not limit the table to one row.
    tables.append({"Standard_Values", "Standard_Values", 1, false,
        standardValuesColumns(), {}, {}});

    // The invoice and work tables, all since version 4.
    tables.append({"Invoices", "Invoice table", 4, true,
        {counter("Invoice_id", 4), longCol("Invoice_Family_Id", 4),
         longCol("Invoice_Term_Id", 4), date("Invoice_Date", 4),
         date("Invoice_Activity_Date", 4), text("Invoice_Reason", 4), text("Invoice_Notes", 4),
         byteCol("Invoice_Generated", 4)},
        {primaryKey("Invoices_PK", {"Invoice_id"}, 4),
         unique("Invoices_AUniq", {"Invoice_Family_id", "Invoice_Activity_Date", "Invoice_Reason"}, 4),
         unique("Invoices_TUniq", {"Invoice_Family_id", "Invoice_Term_id", "Invoice_Reason"}, 4),
         foreignKey("IKeyF", "Invoice_Family_Id", "Families", "Family_Id", 4),
         foreignKey("IKeyT", "Invoice_Term_Id", "Term_Dates", "Term_Id", 4)},
        {{"Invoices_Act_Date", {"Invoice_Activity_Date"}, Nulls::Ignore, 4,
          "Invoice table index"}}});

    // Refers to four tables: Invoices, made just before it, and Pupils, Courses and Exams from the
    // general part. This is why the invoice tables can be created only after the general ones.
    tables.append({"Invoice_Lines", "Invoice Lines", 4, true,
        {counter("Invoice_Line_id", 4), longCol("Inv_Line_Inv_id", 4),
         longCol("Inv_Line_Pupil_id", 4), longCol("Inv_Line_Course_id", 4),
         longCol("Inv_Line_Exam_id", 4), byteCol("Inv_Line_Type", 4), text("Description", 4),
         currency("Amount", 4)},
        {primaryKey("Invoice_Lines_PK", {"Invoice_Line_id"}, 4),
         foreignKey("ILKeyI", "Inv_Line_Inv_id", "Invoices", "Invoice_Id", 4),
         foreignKey("ILKeyP", "Inv_Line_Pupil_id", "Pupils", "Pupil_Id", 4),
         foreignKey("ILKeyC", "Inv_Line_Course_id", "Courses", "Course_Id", 4),
         foreignKey("ILKeyE", "Inv_Line_Exam_id", "Exams", "Exam_Id", 4)},
        {}});

    // Only the receipt number is unique, so several receipts may point to one invoice.
    tables.append({"Receipts", "Receipts", 4, true,
        {counter("Receipt_id", 4), longCol("Receipt_Invoice_id", 4), date("Receipt_Date", 4),
         currency("Receipt_Amount", 4), text("Receipt_Method", 4), text("Receipt_Notes", 4)},
        {primaryKey("Receipts_PK", {"Receipt_id"}, 4),
         foreignKey("RcKeyI", "Receipt_Invoice_id", "Invoices", "Invoice_Id", 4)},
        {}});

    // Without a key the same term may be listed more than once. The label differs from the table
    // name, and it is the label that a failure report shows.
    tables.append({"Tmp_Terms", "TmpTerms", 4, true,
        {longCol("Tmp_Term_id", 4)},
        {foreignKey("TKeyT", "Tmp_Term_id", "Term_Dates", "Term_Id", 4)}, {}});

    tables.append({"Tmp_Courses", "TmpCourses", 4, true,
        {longCol("Tmp_Course_id", 4)},
        {foreignKey("TKeyC", "Tmp_Course_id", "Courses", "Course_Id", 4)}, {}});

    // The activity number refers to Exams, and the date beside it tells apart different days of
    // the same exam.
    tables.append({"Tmp_Activities", "TmpActivities", 4, true,
        {longCol("Tmp_Activity_id", 4), date("Tmp_Date", 4)},
        {foreignKey("TKeyA", "Tmp_Activity_id", "Exams", "Exam_Id", 4)}, {}});

    tables.append({"Tmp_Pupils", "TmpPupils", 4, true,
        {longCol("Tmp_Pupil_id", 4), longCol("Tmp_Family_id", 4)},
        {foreignKey("TKeyP", "Tmp_Pupil_id", "Pupils", "Pupil_Id", 4),
         foreignKey("TKeyF", "Tmp_Family_id", "Families", "Family_Id", 4)}, {}});

    tables.append({"Tmp_Invoices", "TmpInvoices", 4, true,
        {longCol("Tmp_Invoice_id", 4)},
        {foreignKey("TKeyI", "Tmp_Invoice_id", "Invoices", "Invoice_Id", 4)}, {}});

    // Unlike the other Tmp_ tables this one has a primary key, giving one cost for each course and
    // term: course 3 may have a cost in terms 1 and 2, but not two in term 1.
    tables.append({"Tmp_CourseCosts", "TmpCourseCosts", 4, true,
        {longCol("Tmp_Course_id", 4), longCol("Tmp_Term_id", 4), currency("Tmp_Cost", 4)},
        {primaryKey("TCC_Primary", {"Tmp_Course_id", "Tmp_Term_id"}, 4),
         foreignKey("TCCKeyC", "Tmp_Course_id", "Courses", "Course_Id", 4),
         foreignKey("TCCKeyT", "Tmp_Term_id", "Term_Dates", "Term_Id", 4)}, {}});

    return tables;
}

// Goes through the list from the front and returns the first match, or null when there is none.
// The pointer leads into the caller's list and holds only as long as that list lives unchanged.
// Ignoring case lets the upgrade's Pupil_StartDate find Pupil_Startdate.
template <typename T>
const T *findByName(const QList<T> &items, const QString &name)
{
    for (const T &item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

QString columnList(const QStringList &columns) { return columns.join(QStringLiteral(", ")); }

// Serves both CREATE TABLE and ALTER TABLE ... ADD. FKeyRCP becomes "CONSTRAINT FKeyRCP FOREIGN
// KEY (Pupil_id) REFERENCES Pupils (Pupil_Id)". Names go in without quoting or brackets, so those
// in the description must be plain identifiers.
QString constraintClause(const Constraint &c)
{
    switch (c.kind) {
    case Kind::PrimaryKey:
        return QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(c.name, columnList(c.columns));
    case Kind::Unique:
        return QStringLiteral("CONSTRAINT %1 UNIQUE (%2)").arg(c.name, columnList(c.columns));
    case Kind::ForeignKey:
        return QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
            .arg(c.name, columnList(c.columns), c.refTable, columnList(c.refColumns));
    }
    return {};
}

} // namespace

// The three lookups return null for an unknown name, and their pointers lead into this table's own
// lists.
const Column *Table::column(const QString &name) const { return findByName(columns, name); }
const Constraint *Table::constraint(const QString &name) const { return findByName(constraints, name); }
const Index *Table::index(const QString &name) const { return findByName(indexes, name); }

const QList<Table> &schemaTables()
{
    // Built on the first call and kept for the rest of the program, so references and pointers
    // into it stay valid between calls.
    static const QList<Table> tables = buildSchema();
    return tables;
}

const Table &schemaTable(const QString &name)
{
    const Table *table = findByName(schemaTables(), name);
    // The assertion drops out of release builds, so it is up to the caller to pass a name that is
    // in the description.
    Q_ASSERT_X(table, "schemaTable", qPrintable(name));
    return *table;
}

QString typeWord(const Column &column)
{
    switch (column.type) {
    case DataType::Counter: return QStringLiteral("COUNTER");
    case DataType::Long: return QStringLiteral("LONG");
    case DataType::Integer: return QStringLiteral("SHORT");
    case DataType::Byte: return QStringLiteral("BYTE");
    case DataType::Single: return QStringLiteral("SINGLE");
    case DataType::Double: return QStringLiteral("DOUBLE");
    case DataType::Currency: return QStringLiteral("CURRENCY");
    case DataType::Boolean: return QStringLiteral("BIT");
    case DataType::DateTime: return QStringLiteral("DATETIME");
    case DataType::Memo: return QStringLiteral("MEMO");
    case DataType::Text:
        // Only text uses the size: 10 gives TEXT(10), while 0 gives TEXT without a length.
        return column.size > 0 ? QStringLiteral("TEXT(%1)").arg(column.size) : QStringLiteral("TEXT");
    // An unknown type yields an empty word, which would leave a column definition without a type.
    case DataType::Unknown: break;
    }
    return {};
}

// Filters columns and constraints by version but does not look at the table's own; tableStatements
// does that. For Exams at version 7, Exam_Faculty, Exam_Teacher and FKeyExamT are missing, while
// Exam_Grade from version 3 is there.
QString createTableStatement(const Table &table, int version)
{
    QStringList parts;
    for (const Column &column : table.columns)
        if (column.since <= version)
            parts.append(column.name + QLatin1Char(' ') + typeWord(column));
    // Constraints follow all the columns, so a constraint can name any column of the table
    // wherever it stands.
    for (const Constraint &constraint : table.constraints)
        if (constraint.since <= version)
            parts.append(constraintClause(constraint));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QStringLiteral(", ")));
}

// Does not check the index's version; callers choose. Results_PE gives "CREATE INDEX Results_PE ON
// Exam_Results (Results_Pupil_id, Results_Exam_id) WITH DISALLOW NULL".
QString createIndexStatement(const Table &table, const Index &index)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3) WITH %4")
        .arg(index.name, table.name, columnList(index.columns),
             index.nulls == Index::Nulls::Disallow ? QStringLiteral("DISALLOW NULL")
                                                   : QStringLiteral("IGNORE NULL"));
}

QList<LabelledStatement> tableStatements(const Table &table, int version)
{
    QList<LabelledStatement> statements;
    if (table.since > version)
        return statements;
    // The table's statement must come first, because the index statements name it and are run in
    // list order.
    statements.append({table.label, createTableStatement(table, version)});
    // An index without a label of its own is reported under its table: Courses_Day fails as
    // "Courses", but Invoices_Act_Date as "Invoice table index".
    for (const Index &index : table.indexes)
        if (index.since <= version)
            statements.append({index.label.isEmpty() ? table.label : index.label,
                               createIndexStatement(table, index)});
    return statements;
}

// Takes the type from the description and the name from the caller. Pupil_StartDate on Pupils
// gives "ALTER TABLE Pupils ADD COLUMN Pupil_StartDate DATETIME".
QString addColumnStatement(const Table &table, const QString &spelling)
{
    const Column *column = table.column(spelling);
    Q_ASSERT_X(column, "addColumnStatement", qPrintable(spelling));
    QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                      .arg(table.name, spelling, typeWord(*column));
    // The key is written as part of the column, so it has no FOREIGN KEY (...) words: Exam_Teacher
    // gets " CONSTRAINT FKeyExamT REFERENCES Teachers (Teacher_Id)". The referred table must
    // therefore exist before the statement runs. Primary and unique keys and keys over several
    // columns are not added here.
    for (const Constraint &c : table.constraints)
        if (c.kind == Constraint::Kind::ForeignKey && c.columns.size() == 1
            && c.columns.first().compare(spelling, Qt::CaseInsensitive) == 0)
            sql += QStringLiteral(" CONSTRAINT %1 REFERENCES %2 (%3)")
                       .arg(c.name, c.refTable, columnList(c.refColumns));
    return sql;
}

QString addConstraintStatement(const Table &table, const Constraint &constraint)
{
    return QStringLiteral("ALTER TABLE %1 ADD %2").arg(table.name, constraintClause(constraint));
}

// The name is used as given and not looked up, so a constraint that is no longer in the
// description can be dropped too.
QString dropConstraintStatement(const Table &table, const QString &constraintName)
{
    return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table.name, constraintName);
}

} // namespace bx::database
