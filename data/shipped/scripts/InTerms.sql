comment InTerms.sql - the term invoices of the chosen families, terms and courses.
comment Run by "Term Dates" after the course costs (CrsCosts.sql).
comment The invoices this run makes are marked 2 while it works, so that lines
comment go only on them and only those of them that got no lines are deleted:
comment an older invoice of the family, or one made by hand and still waiting
comment for its lines, is never charged again nor deleted.

comment A mark that an earlier run left behind belongs to no run: clear it first.
Qry_Update_Generation_to_Auto;

comment One invoice per family and chosen term, marked 2.
Qry_Setup_Invoice_Terms_Temp;

comment One line per pupil of the family on a chosen course with a cost for the term.
INSERT INTO Invoice_Lines
SELECT DISTINCT I.Invoice_id AS Inv_Line_Inv_id, R.Pupil_id AS Inv_Line_Pupil_id,
R.Course_id AS Inv_Line_Course_id, 3 AS Inv_Line_Type,
P.Pupil_FirstName & "'s " & C.Course_Title AS Description, TCC.Tmp_Cost AS Amount
FROM Invoices I, Tmp_Terms TT, Tmp_Pupils TP, Pupils P, Register_Courses R,
Courses C, Tmp_Courses TC, Tmp_CourseCosts TCC
WHERE I.Invoice_Generated = 2
AND I.Invoice_Term_Id = TT.Tmp_Term_id
AND I.Invoice_Family_Id = TP.Tmp_Family_id
AND P.Pupil_Family_Id = TP.Tmp_Family_id
AND R.Pupil_id = P.Pupil_id
AND C.Course_id = R.Course_id
AND TC.Tmp_Course_id = C.Course_id
AND TCC.Tmp_Course_id = C.Course_id
AND TCC.Tmp_Term_id = TT.Tmp_Term_id;

comment The invoices of this run that nothing was charged on go again.
DELETE * FROM Invoices
WHERE Invoice_Generated = 2
AND Invoice_id NOT IN (SELECT Inv_Line_Inv_id FROM Invoice_Lines);

Qry_Update_Generation_to_Auto;

display Term invoicing finished.
