/*
 * Runs the catalogue's stored queries by name against a small school database and compares the
 * rows they return, or the rows they leave behind, with literal text. Select cases go to
 * runSelects and action cases to runActions, each as one table entry with parameters, setup
 * statements and expected rows. Values in an expected row are joined by a bar, and a tilde stands
 * for Null. Ids and rows rest on the fixture's data, so a change there has to be carried through
 * these tables.
 */
#include "CatalogueFixture.h"

#include "engine/QueryDef.h"
#include "engine/Recordset.h"

using namespace bx::test;

namespace {

// Three results fall on this day: ids 1 and 2 for activity 1, and id 3 for activity 4. Cases that
// list or count a date's entries rest on that, such as the teacher update, which expects 3 changed
// rows.
const QVariant kExamDay = day(2024, 3, 10);   // the exam and the competition
// This day and the outing's have activities that Qry_Select_Exam_Date must leave out, so both
// cases expect no rows, while Qry_Select_Activity_Dates still lists the two dates.
const QVariant kShowDay = day(2024, 7, 20);
const QVariant kOutingDay = day(2024, 5, 5);

} // namespace

using RecordQueries = SchoolDatabase;

// Parameters are set as callers spell them, which is not always as declared.
TEST_F(RecordQueries, SelectsReadWhatTheyDescribe)
{
    // Each entry gives a label, the query, its parameters, setup statements, two column lists of
    // which one is filled, and the expected rows. Only the system row needs setup, because the
    // fixture leaves that table empty. Jet date literals put the month first, so #01/02/2024# must
    // come back as 2024-01-02. Order matters too: among the results of the exam day the Null time
    // text comes first, then 09:30, then 10:00.
    runSelects({
        {"system row", "Qry_Select_Sys", {},
         {R"(INSERT INTO Sys_tab (s_DB_Type, s_Creation_Date, s_Backup_Date, s_Backup_filename) VALUES (9, #01/02/2024#, #12/30/1899#, " "))"},
         {"s_DB_Type", "s_Creation_Date", "s_Backup_Date", "s_Backup_filename"}, {},
         {"9|2024-01-02|1899-12-30| "}},
        {"courses by title", "Qry_Order_Courses", {}, {}, {}, {"Course_id", "Course_Title"},
         {"1|Ballet", "5|Drama", "2|Jazz", "4|Modern", "3|Tap"}},
        {"pupils with their families", "Qry_Select_Pupil_Details", {}, {}, {},
         {"Pupil_id", "Family_Name", "Family_Address", "DisplayName"},
         {"1|Adams|1 Oak Road|Amy Adams Ames", "2|Adams|1 Oak Road|Ben Adams Ames",
          "3|Brown|2 Elm Street|Cara Brown Brook", "4|Clark|3 Ash Lane|Dora Clark Clay"}},
        {"family id by name and address, any letter case", "Qry_Select_Family_id",
         {{"F_Name", "brown"}, {"F_Address", "2 ELM STREET"}}, {}, {"Family_id"}, {}, {"2"}},
        {"families by name", "Qry_Select_Family_Details", {}, {}, {}, {"Family_id", "Family_Name"},
         {"1|Adams", "2|Brown", "3|Clark"}},
        {"a family's pupils", "Qry_Select_Pupil_Names", {{"par_FID", 1}}, {},
         {"Pupil_FirstName", "Pupil_id"}, {}, {"Amy|1", "Ben|2"}, false},
        {"every pupil", "Qry_Select_Pupils", {}, {}, {"Pid", "DisplayName"}, {},
         {"1|Amy Adams Ames", "2|Ben Adams Ames", "3|Cara Brown Brook", "4|Dora Clark Clay"}},
        {"pupils on a course", "Qry_Select_Pupil_on_Course", {{"par_course_id", 1}}, {},
         {"FirstName", "Surname", "FamilyName", "DisplayName", "Pid", "Cid"}, {},
         {"Amy|Ames|Adams|Amy Adams Ames|1|1", "Cara|Brook|Brown|Cara Brown Brook|3|1"}},
        {"dance styles", "Qry_Select_Exam_Dance_Styles", {}, {}, {"Exam_Dance"}, {},
         {"Ballet", "Jazz", "Mixed", "Outing"}},
        {"register of an activity on a date", "Qry_Select_All_Pupil_doing_Exam",
         {{"par_Exam_id", 1}, {"par_DAte", kExamDay}}, {},
         {"DisplayName", "Title", "EDate", "Pid", "Exam_id"}, {},
         {"Amy Adams Ames|Grade 1 Ballet|2024-03-10|1|1", "Ben Adams Ames|Grade 1 Ballet|2024-03-10|2|1"}},
        {"the same register narrowed to a course", "Qry_Select_Course_Pupil_doing_Exam",
         {{"par_exam_id", 1}, {"par_Date", kExamDay}, {"par_course_id", 2}}, {},
         {"DisplayName", "Title", "EDate", "Pid", "Exam_id"}, {},
         {"Ben Adams Ames|Grade 1 Ballet|2024-03-10|2|1"}},
        {"results of exams and competitions on a date, by time text and order", "Qry_Select_Exam_Date",
         {{"par_StartDate", kExamDay}}, {},
         {"DisplayName", "Title", "Mark", "Grade", "EDay", "ETime", "EOrder", "Pid", "Exam_id",
          "Teacher_id", "Results_id"}, {},
         {"Cara Brown Brook|Jazz Festival|~|~|2024-03-10|~|~|3|4|~|3",
          "Ben Adams Ames|Grade 1 Ballet|~|~|2024-03-10|09:30|1|2|1|~|2",
          "Amy Adams Ames|Grade 1 Ballet|80|B|2024-03-10|10:00|2|1|1|~|1"}},
        {"a show's date has no results to enter", "Qry_Select_Exam_Date", {{"par_startdate", kShowDay}}, {},
         {}, {"Results_id"}, {}},
        {"nor has an outing's", "Qry_Select_Exam_Date", {{"par_startdate", kOutingDay}}, {}, {},
         {"Results_id"}, {}},
        // 20 July has only a show, 5 May only an outing, 1 June an exam but no title.
        {"dates of exams and competitions that have a title", "Qry_Select_Dates_Of_Exam", {}, {},
         {"ActT_Date", "ActT_Title"}, {}, {"2024-03-10|Spring Exams"}},
        {"activity dates, newest first", "Qry_Select_Activity_Dates", {}, {},
         {"Activity_Date", "Activity_Title"}, {},
         {"2024-07-20|Summer Show Night", "2024-05-05|Zoo Day", "2024-03-10|Spring Exams"}},
        {"a term's lesson counts by weekday", "Qry_Select_Number_Lessons", {{"p_Term_ID", 1}}, {},
         {"Day_Number", "Num_Lessons", "First_Date", "Last_Date"}, {},
         {"2|10|2024-01-08|2024-03-25", "3|11|2024-01-09|2024-03-26", "4|9|2024-01-10|2024-03-27"}},
        {"terms, latest start first", "Qry_Select_Terms", {}, {}, {},
         {"Term_Id", "Term_Name", "Term_Start", "Term_End"},
         {"2|Summer 2024|2024-04-15|2024-07-19", "1|Spring 2024|2024-01-08|2024-03-28"}},
        {"a term's id by name, any letter case", "Qry_Select_Term_Id", {{"par_name", "spring 2024"}}, {},
         {"term_id"}, {}, {"1"}},
        {"holidays on both ends of the range are included", "Qry_Select_Holidays",
         {{"p_Start_Date", day(2024, 2, 12)}, {"p_End_Date", day(2024, 4, 1)}}, {}, {"Day_Off"}, {},
         {"2024-02-12", "2024-02-13", "2024-04-01"}},
        {"holidays outside the range are not", "Qry_Select_Holidays",
         {{"p_start_date", day(2024, 2, 13)}, {"p_end_date", day(2024, 3, 31)}}, {}, {"Day_Off"}, {},
         {"2024-02-13"}},
    });
}

// Every case starts from the same fixture rows, whatever the case before it changed: pupil 2 loses
// both courses in one case, and the next still expects 2|2 and 2|3. A case can therefore be added
// without touching its neighbours' expected rows.
TEST_F(RecordQueries, ActionsChangeWhatTheyDescribe)
{
    // The fixture has no system row, so the update case inserts this one first and can expect
    // exactly one changed row. Its creation date, 2 January 2024, has to survive the update, which
    // is given only the backup date and file name.
    const char *sysRow = R"(INSERT INTO Sys_tab (s_DB_Type, s_Creation_Date, s_Backup_Date, s_Backup_filename) VALUES (9, #01/02/2024#, #12/30/1899#, " "))";
    const char *sysCheck = "SELECT s_DB_Type, s_Creation_Date, s_Backup_Date, s_Backup_filename FROM Sys_tab";
    // The fixture holds pupils 1 to 4, so the pupil added by the query gets id 5. Seventeen
    // columns are read but the query takes sixteen values; the last column, Pupil_Ethnicity, must
    // stay Null.
    const char *pupilCheck = "SELECT Pupil_FirstName, Pupil_SurName, Pupil_Birthdate, Pupil_Startdate, Pupil_Gender, "
                             "Pupil_Marker, Pupil_Ref_Num, Pupil_Ref_Num2, Pupil_Ref_Num3, Pupil_Ref_Num4, Pupil_Medical, "
                             "Pupil_Special_Needs, Pupil_E_Mail, Pupil_Notes, Pupil_Regn_Fee, Pupil_Family_Id, "
                             "Pupil_Ethnicity FROM Pupils WHERE Pupil_id = 5";
    // Sorted by descending id, so the added family, number 4, is the first row. The older three
    // are read as well, to show that the insert left them as they were.
    const char *familyCheck = "SELECT Family_id, Family_Name, Family_Address, Family_Address2, Family_Address3, "
                              "Family_Address4, Family_PostCode, Family_Phone_1, Family_Phone_2, Family_Notes, "
                              "Family_Marker, Family_Correspondence FROM Families ORDER BY Family_id DESC";
    // The eleven values all differ, so two parameters swapped in the query would show up in the
    // wrong columns of the expected row.
    const Params newFamily = {
        {"F_Name", "Dunn"}, {"F_Address", "4 Elm Row"}, {"F_Address2", "Old Town"}, {"F_Address3", "Shire"},
        {"F_Address4", "UK"}, {"F_PostCode", "AB4 4DD"}, {"F_Phone_1", "0111"}, {"F_Phone_2", "0222"},
        {"F_Notes", "new"}, {"F_Marker", "m"}, {"F_Correspondence", "Mrs Dunn"}};
    // The name and address become those of family 1 in another letter case. The other nine values
    // still differ from that family's, so the refusal can come from name and address alone.
    Params sameFamily = newFamily;
    // These entries are reached by position, so F_Name and F_Address must remain the first two in
    // newFamily.
    sameFamily[0].value = "ADAMS";
    sameFamily[1].value = "1 oak road";
    // The fixture has five course entries: 1|1, 2|2, 2|3, 3|1 and 4|4. Removing pupil 2 takes two
    // of them and emptying course 1 takes two others, hence the expected count of 2 in both cases.
    const char *registerCheck = "SELECT Pupil_id, Course_id FROM Register_Courses ORDER BY Pupil_id, Course_id";
    // Lists the remaining ids instead of a count, so deleting the right number of wrong rows would
    // still fail. Of the eight results, pupil 3 has 3, 6 and 7, and activity 2 has 4, 5 and 6.
    const char *resultsCheck = "SELECT Results_id FROM Exam_Results ORDER BY Results_id";
    // Pupil 4 starts with one result, on 1 June, so an entry added for 10 March sorts ahead of it.
    // No teacher is passed in: the 2 in the new row has to come from activity 4.
    const char *newResultCheck = "SELECT Results_Pupil_id, Results_Exam_id, Results_Teacher_id, Results_Date, "
                                 "Results_Time_txt, Results_Order, Results_Mark, Results_Grade FROM Exam_Results "
                                 "WHERE Results_Pupil_id = 4 ORDER BY Results_Date";
    const char *holidayCheck = "SELECT Day_Off FROM Holidays ORDER BY Day_Off";

    // After the setup statements come the number of rows the query must change, a SELECT with the
    // rows it must return, and an error number if the query has to be refused. A duplicate key
    // gives 3022. Zero rows without an error is a different outcome: activity 99 does not exist,
    // so nothing is added. The pupil delete first makes pupil 5, because pupils 1 to 4 all have
    // course entries and a pupil with child rows cannot be deleted.
    runActions({
        {"system row added", "Qry_Insert_Sys",
         {{"ss_db_type", 9}, {"ss_Creation_Date", day(2024, 1, 2)}, {"ss_Backup_Date", day(1899, 12, 30)},
          {"ss_Backup_Filename", " "}},
         {}, 1, sysCheck, {"9|2024-01-02|1899-12-30| "}},
        {"backup recorded", "Qry_Update_Sys",
         {{"ss_Backup_date", when(2024, 2, 3, 10, 30)}, {"ss_backup_filename", "/backups/school.mdb"}},
         {sysRow}, 1, sysCheck, {"9|2024-01-02|2024-02-03 10:30|/backups/school.mdb"}},
        {"one pupil deleted", "Qry_Delete_Pupil", {{"p_pupil_id", 5}},
         {R"(INSERT INTO Pupils (Pupil_FirstName, Pupil_Family_Id) VALUES ("Eve", 3))"}, 1,
         "SELECT Pupil_id FROM Pupils ORDER BY Pupil_id", {"1", "2", "3", "4"}},
        {"pupil added from sixteen values", "Qry_Insert_Pupil",
         {{"P_FirstName", "Eve"}, {"P_SurName", "Dunn"}, {"P_Birthdate", day(2015, 5, 1)},
          {"P_Startdate", day(2023, 9, 4)}, {"P_Gender", "F"}, {"P_Marker", "new"}, {"P_Ref1", "r1"},
          {"P_Ref2", "r2"}, {"P_Ref3", "r3"}, {"P_Ref4", "r4"}, {"P_Medical", "none"}, {"P_Special", "quiet"},
          {"P_E_Mail", "eve@example.org"}, {"p_notes", "likes tap"}, {"P_Regn_Fee", "10"},
          {"p_family_id", 3}},
         {}, 1, pupilCheck,
         {"Eve|Dunn|2015-05-01|2023-09-04|F|new|r1|r2|r3|r4|none|quiet|eve@example.org|likes tap|10|3|~"}},
        {"family added from eleven values", "Qry_Insert_Family", newFamily, {}, 1, familyCheck,
         {"4|Dunn|4 Elm Row|Old Town|Shire|UK|AB4 4DD|0111|0222|new|m|Mrs Dunn",
          "3|Clark|3 Ash Lane|~|~|~|AB3 3CC|~|~|~|~|~", "2|Brown|2 Elm Street|~|~|~|AB2 2BB|~|~|~|~|~",
          "1|Adams|1 Oak Road|~|~|~|AB1 1AA|~|~|~|~|~"}},
        {"a family's name and address are unique in any letter case", "Qry_Insert_Family", sameFamily, {},
         0, "SELECT Count(*) FROM Families", {"3"}, 3022},
        {"pupil put on a course", "Qry_Insert_Pupil_on_Course", {{"p_Pupil_Id", 3}, {"p_Course_Id", 2}}, {}, 1,
         "SELECT Course_id FROM Register_Courses WHERE Pupil_id = 3 ORDER BY Course_id", {"1", "2"}},
        {"a pupil is on a course once", "Qry_Insert_Pupil_on_Course", {{"p_Pupil_Id", 1}, {"p_Course_Id", 1}},
         {}, 0, "SELECT Course_id FROM Register_Courses WHERE Pupil_id = 1", {"1"}, 3022},
        {"pupil taken off a course", "Qry_Delete_Pupil_on_Course", {{"p_Pupil_Id", 2}, {"p_Course_Id", 3}}, {},
         1, "SELECT Course_id FROM Register_Courses WHERE Pupil_id = 2", {"2"}},
        {"pupil taken off every course", "Qry_Delete_Pupil_from_Courses", {{"p_Pupil_Id", 2}}, {}, 2,
         registerCheck, {"1|1", "3|1", "4|4"}},
        {"every pupil taken off a course", "Qry_Delete_All_Pupils_from_Course", {{"p_Course_Id", 1}}, {}, 2,
         registerCheck, {"2|2", "2|3", "4|4"}},
        {"pupil entered for an activity, with its teacher", "Qry_Insert_Pupil_doing_Activity",
         {{"p_Pupil_Id", 4}, {"p_Exam_Id", 4}, {"p_Exam_Date", kExamDay}}, {}, 1, newResultCheck,
         {"4|4|2|2024-03-10|~|~|~|~", "4|1|~|2024-06-01|11:00|~|~|~"}},
        {"an activity that does not exist adds nothing", "Qry_Insert_Pupil_doing_Activity",
         {{"p_Pupil_Id", 4}, {"p_Exam_Id", 99}, {"p_Exam_Date", kExamDay}}, {}, 0, newResultCheck,
         {"4|1|~|2024-06-01|11:00|~|~|~"}},
        {"a pupil is entered once for an activity on a date", "Qry_Insert_Pupil_doing_Activity",
         {{"p_Pupil_Id", 1}, {"p_Exam_Id", 1}, {"p_Exam_Date", kExamDay}}, {}, 0,
         "SELECT Count(*) FROM Exam_Results", {"8"}, 3022},
        {"pupil's entry deleted", "Qry_Delete_Pupil_doing_Exam",
         {{"p_Pupil_Id", 1}, {"p_Exam_Id", 1}, {"p_Date", kExamDay}}, {}, 1,
         "SELECT Results_id FROM Exam_Results WHERE Results_Pupil_id = 1", {"4"}},
        {"pupil's entries all deleted", "Qry_Delete_Pupil_from_Exams", {{"p_Pupil_Id", 3}}, {}, 3, resultsCheck,
         {"1", "2", "4", "5", "8"}},
        {"an activity's entries all deleted", "Qry_Delete_All_Pupils_from_Activity", {{"p_Activity_Id", 2}}, {},
         3, resultsCheck, {"1", "2", "3", "7", "8"}},
        {"result stored", "Qry_Update_Exam_Results",
         {{"par_Result_id", 2}, {"par_DAte", kExamDay}, {"par_Time", "09:45"}, {"par_order", 3},
          {"par_mark", 75}, {"par_grade", "C"}},
         {}, 1,
         "SELECT Results_Date, Results_Time_txt, Results_Order, Results_Mark, Results_Grade FROM Exam_Results "
         "WHERE Results_id = 2",
         {"2024-03-10|09:45|3|75|C"}},
        {"teachers of a date's entries from their activities", "Qry_Update_Exam_Teachers",
         {{"par_StartDate", kExamDay}}, {}, 3,
         "SELECT Results_id, Results_Teacher_id FROM Exam_Results ORDER BY Results_id",
         {"1|1", "2|1", "3|2", "4|~", "5|~", "6|~", "7|~", "8|~"}},
        {"term added", "Qry_Add_Term",
         {{"par_name", "Autumn 2024"}, {"par_Start_Date", day(2024, 9, 2)}, {"par_End_Date", day(2024, 12, 13)}},
         {}, 1, "SELECT Term_Id, Term_Name, Term_Start, Term_End FROM Term_Dates WHERE Term_Id = 3",
         {"3|Autumn 2024|2024-09-02|2024-12-13"}},
        {"term changed", "Qry_Update_Term",
         {{"par_ID", 2}, {"par_Name", "Summer Term"}, {"par_Start_date", day(2024, 4, 16)},
          {"par_End_date", day(2024, 7, 18)}},
         {}, 1, "SELECT Term_Name, Term_Start, Term_End FROM Term_Dates ORDER BY Term_Id",
         {"Spring 2024|2024-01-08|2024-03-28", "Summer Term|2024-04-16|2024-07-18"}},
        {"lesson count added", "Qry_Insert_Number_Lessons",
         {{"p_Term_Id", 2}, {"p_Day_Number", 3}, {"p_Num_Lessons", 12}, {"p_First", day(2024, 4, 16)},
          {"p_Last", day(2024, 7, 16)}, {"p_Hols_Str", "none"}},
         {}, 1,
         "SELECT Day_Number, Num_Lessons, First_Date, Last_Date, Hols_Str FROM Number_Lessons WHERE Term_Id = 2 "
         "ORDER BY Day_Number",
         {"2|12|2024-04-15|2024-07-15|none", "3|12|2024-04-16|2024-07-16|none"}},
        {"holiday added", "Qry_Insert_Holiday", {{"p_Date", day(2024, 5, 6)}}, {}, 1, holidayCheck,
         {"2024-02-12", "2024-02-13", "2024-04-01", "2024-05-06"}},
        {"a holiday is there once", "Qry_Insert_Holiday", {{"p_Date", day(2024, 2, 12)}}, {}, 0, holidayCheck,
         {"2024-02-12", "2024-02-13", "2024-04-01"}, 3022},
        {"holiday deleted", "Qry_Delete_Holiday", {{"p_Date", day(2024, 2, 12)}}, {}, 1, holidayCheck,
         {"2024-02-13", "2024-04-01"}},
    });
}

// Each results row with the times worked out from its time text and the
// activity's duration; a Null or blank time text gives Null times rather than
// stopping the whole query.
TEST_F(RecordQueries, ExamResultsFormatsGivesEveryRowAlsoWithoutATime)
{
    // Times are worked out as fractions of a day. Row 1 starts at 10:00, which is 10/24 =
    // 0.416666666667, and its 15 minutes add 15/1440, giving 0.427083333333 and the text 10:15.
    // The break is 5/1440 = 0.00347222222222 and does not depend on the time text, so row 3 (Null
    // text) and row 5 (blank text) have it too, while their start and end columns are Null.
    runSelects({
        {"every results row", "Qry_Exam_Results_Formats", {}, {},
         {"Results_id", "Results_Time_txt", "Exam_Duration", "Results_start_date", "Results_end_date",
          "Results_start_dbl", "Results_end_dbl", "Five_Min_Break_dbl", "Results_end_txt"},
         {},
         {"1|10:00|15|10:00|10:15|0.416666666667|0.427083333333|0.00347222222222|10:15",
          "2|09:30|15|09:30|09:45|0.395833333333|0.40625|0.00347222222222|09:45",
          "3|~|10|~|~|~|~|0.00347222222222|~",
          "4|18:00|120|18:00|20:00|0.75|0.833333333333|0.00347222222222|20:00",
          "5||120|~|~|~|~|0.00347222222222|~",
          "6|18:30|120|18:30|20:30|0.770833333333|0.854166666667|0.00347222222222|20:30",
          "7|08:00|240|08:00|12:00|0.333333333333|0.5|0.00347222222222|12:00",
          "8|11:00|15|11:00|11:15|0.458333333333|0.46875|0.00347222222222|11:15"},
         false},
    });
}

// The counterpart of the test above: only a missing time is passed over. A text that cannot be
// read as a time has to raise DbException instead of turning into Null, where a typing error would
// go unnoticed.
TEST_F(RecordQueries, ExamResultsFormatsStillRefusesATimeTextThatIsNoTime)
{
    exec(R"(UPDATE Exam_Results SET Results_Time_txt = "soon" WHERE Results_id = 1)");
    // Opening and reading both stand inside the block, so the test passes whether the error comes
    // when the snapshot is opened or when its rows are read.
    EXPECT_THROW(
        {
            auto recordset = db().queryDef(QStringLiteral("Qry_Exam_Results_Formats"))
                                 .openRecordset(bx::engine::RecordsetType::Snapshot);
            bx::test::rowsOf(*recordset, {});
        },
        bx::DbException);
}
