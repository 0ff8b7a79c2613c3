#pragma once
#include "engine/QueryDef.h"
#include "forms/Screen.h"
#include "shell/ErrorReport.h"

#include <QString>
#include <QStringList>

// frm_Pupil_Import: reads a comma-separated file of pupils with their
// families and adds or updates one pupil and one family per record, each
// record in a transaction of its own. The main menu loads it, hides itself
// and shows it modally:
//     Screens::showModal(Screens::get<frm_Pupil_Import>());
// Nothing is passed to it. It closes only through its "E&xit" menu (refused
// while a file is being read) or when the program shuts down.
class frm_Pupil_Import : public bx::forms::Screen
{
public:
    frm_Pupil_Import();

    // The fields of a record, in file order (each shown in the box of the same name).
    enum Import_Field : int {
        First_Name, Family_Name, Alt_Surname, BirthDate, Gender, P_Marker, Medical, Special, E_Mail,
        Ethnicity, Pupil_Notes, Ref1, Ref2, Ref3, Ref4, StartDate, Regn_Fee, Address, Address2, Address3,
        Address4, PostCode, Phone_1, Phone_2, Notes, F_Marker, Correspondence,
    };

    void load() override;
    void unload(bool &cancel) override;

    // The error question for the record being read: Yes logs the problem and
    // goes on with the next record, No stops the run after this one.
    void Report_Import_Error(const QString &text);
    // Shows or hides the detail display: every box but the four always shown,
    // and every label of the fields.
    void Show_Detail_Fields(bool visible);
    // Puts all 27 fields of the record into their boxes and shows the detail display.
    void Show_Whole_Record();
    void Show_Record_Fields();
    // Where the record being asked about stands on the display.
    QRect recordArea() const;

private:
    // What the existence check found.
    enum class Match { None, Found, Failed };   // Failed: refused or failed, already reported

    void cmd_Select_Click();
    void cmd_Add_Click();
    void cmd_Cancel_Click();
    void mnu_Exit_Click();
    void mnu_view_log_Click();

    void Ask_Header_Question();
    void Abandon_Run(const QStringList &fieldsRead);
    void End_Run();

    // Importing one record (PupilImportRecord.cpp).
    void Import_One_Record();
    bool Validate_Family();
    bool Validate_Pupil();
    Match Does_Pupil_Already_Exist(qint32 &pupilId, qint32 &familyId);
    bool Update_Old_Family(qint32 familyId);
    bool Update_Old_Pupil(qint32 pupilId);
    bool Add_New_Family(qint32 &familyId);
    bool Add_New_Pupil(qint32 familyId);
    // An unexpected failure of a step: reported, and the run stops after this record.
    void Report_Step_Failure(const QString &message, const QString &where, const Pending_Error &pending);

    QString field(Import_Field which) const { return Import_Record.at(which); }
    bool isBlankField(Import_Field which) const;

    QStringList Import_Record;   // the record last read, 27 fields in file order
    qint32 Record_Count = 0;     // records read in this run, the header included
    bool Stop_Processing = false;
    bool Is_Header_Record = false;
    bool Is_Processing = false;
    QString m_runFileName;       // the file this run reads, as named in its messages

    // The queries of a run, each made on its first use and kept until the next run.
    struct Run_Queries
    {
        std::optional<bx::engine::QueryDef> pupilsNamed, familyId, familyRow, pupilRow, insertFamily, insertPupil;
    };
    Run_Queries m_queries;
};
