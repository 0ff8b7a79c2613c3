comment InActDts.sql - the activity invoices of the chosen families and activity dates.
comment Run by "Activity Dates".
comment The invoices this run makes are marked 2 while it works, so that lines
comment go only on them and only those of them that got no lines are deleted:
comment an older invoice of the family for the same date, or one made by hand
comment and still waiting for its lines, is never charged again nor deleted.

comment A mark that an earlier run left behind belongs to no run: clear it first.
Qry_Update_Generation_to_Auto;

comment One invoice per family and chosen date on which a chosen pupil takes part, marked 2.
INSERT INTO Invoices
SELECT DISTINCT P.Tmp_Family_id AS Invoice_Family_id, NOW AS Invoice_Date,
A.Tmp_Date AS Invoice_Activity_Date, "Invoice for " & T.ActT_Title AS Invoice_Reason,
2 AS Invoice_Generated
FROM Tmp_Activities A, Tmp_Pupils P, Activity_Titles T, Exam_Results R
WHERE A.Tmp_Date = R.Results_Date
AND A.Tmp_Date = T.ActT_Date
AND R.Results_Exam_id = A.Tmp_Activity_id
AND R.Results_Pupil_id = P.Tmp_Pupil_id;

comment The activity's price for each chosen pupil taking part ...
INSERT INTO Invoice_Lines
SELECT DISTINCT I.Invoice_id AS Inv_Line_Inv_id, R.Results_Pupil_id AS Inv_Line_Pupil_id,
R.Results_Exam_id AS Inv_Line_Exam_id, 1 AS Inv_Line_Type,
P.Pupil_FirstName & "'s " & E.Exam_Title AS Description, E.Exam_Price AS Amount
FROM Invoices I, Tmp_Activities A, Tmp_Pupils TP, Pupils P, Exams E, Exam_Results R
WHERE I.Invoice_Generated = 2
AND A.Tmp_Activity_id = E.Exam_id
AND R.Results_Exam_id = A.Tmp_Activity_id
AND R.Results_Pupil_id = TP.Tmp_Pupil_id
AND I.Invoice_Activity_Date = A.Tmp_Date
AND I.Invoice_Activity_Date = R.Results_Date
AND I.Invoice_Family_Id = TP.Tmp_Family_id
AND TP.Tmp_Pupil_id = P.Pupil_id
AND E.Exam_Price <> 0;

comment ... or, for an activity without a price, the default exam rate.
INSERT INTO Invoice_Lines
SELECT DISTINCT I.Invoice_id AS Inv_Line_Inv_id, R.Results_Pupil_id AS Inv_Line_Pupil_id,
R.Results_Exam_id AS Inv_Line_Exam_id, 1 AS Inv_Line_Type,
P.Pupil_FirstName & "'s " & E.Exam_Title AS Description, S.Deflt_Exam_Hourly_Rate AS Amount
FROM Invoices I, Tmp_Activities A, Tmp_Pupils TP, Pupils P, Exams E, Exam_Results R, Standard_Values S
WHERE I.Invoice_Generated = 2
AND A.Tmp_Activity_id = E.Exam_id
AND R.Results_Exam_id = A.Tmp_Activity_id
AND R.Results_Pupil_id = TP.Tmp_Pupil_id
AND I.Invoice_Activity_Date = A.Tmp_Date
AND I.Invoice_Activity_Date = R.Results_Date
AND I.Invoice_Family_Id = TP.Tmp_Family_id
AND TP.Tmp_Pupil_id = P.Pupil_id
AND (E.Exam_Price = 0 OR E.Exam_Price IS NULL)
AND S.stndrd_id = 1
AND S.Deflt_Exam_Hourly_Rate <> 0;

comment The activity's expenses, where it has any.
INSERT INTO Invoice_Lines
SELECT DISTINCT I.Invoice_id AS Inv_Line_Inv_id, R.Results_Pupil_id AS Inv_Line_Pupil_id,
R.Results_Exam_id AS Inv_Line_Exam_id, 2 AS Inv_Line_Type,
P.Pupil_FirstName & "'s " & E.Exam_Title & " Expenses" AS Description, E.Exam_Expenses AS Amount
FROM Invoices I, Tmp_Activities A, Tmp_Pupils TP, Pupils P, Exams E, Exam_Results R
WHERE I.Invoice_Generated = 2
AND A.Tmp_Activity_id = E.Exam_id
AND R.Results_Exam_id = A.Tmp_Activity_id
AND R.Results_Pupil_id = TP.Tmp_Pupil_id
AND I.Invoice_Activity_Date = A.Tmp_Date
AND I.Invoice_Activity_Date = R.Results_Date
AND I.Invoice_Family_Id = TP.Tmp_Family_id
AND TP.Tmp_Pupil_id = P.Pupil_id
AND E.Exam_Expenses <> 0;

comment On the date of a chosen show: the cost per pupil times the family's pupils in shows that day.
INSERT INTO Invoice_Lines
SELECT I.Invoice_id AS Inv_Line_Inv_id, 6 AS Inv_Line_Type,
"Cost per Pupil Expenses" AS Description, S.Show_Cost_per_Pupil * Count(Q.Pupil_id) AS Amount
FROM Invoices I, Standard_Values S, Qry_Select_Pupil_Count_Show Q
WHERE I.Invoice_Generated = 2
AND Q.Family_id = I.Invoice_Family_Id
AND Q.Results_Date = I.Invoice_Activity_Date
AND S.stndrd_id = 1
AND S.Show_Cost_per_Pupil <> 0
AND I.Invoice_Activity_Date IN
(SELECT A.Tmp_Date FROM Tmp_Activities A, Exams E WHERE A.Tmp_Activity_id = E.Exam_id AND E.Exam_Type = 2)
GROUP BY I.Invoice_id, S.Show_Cost_per_Pupil;

comment The invoices of this run that nothing was charged on go again.
DELETE * FROM Invoices
WHERE Invoice_Generated = 2
AND Invoice_id NOT IN (SELECT Inv_Line_Inv_id FROM Invoice_Lines);

Qry_Update_Generation_to_Auto;

display Activity invoicing finished.
