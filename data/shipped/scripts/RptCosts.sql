comment Prepares the report "Course Costs": works out what each course costs in
comment each term, as the term invoicing does.
display Course costs worked out
DELETE * FROM Tmp_CourseCosts;
Qry_Setup_Course_Costs;
Qry_Setup_Default_Course_Costs;
Qry_Setup_Default_Zero_Course_Costs;
Qry_Setup_Alternate_Course_Costs;
