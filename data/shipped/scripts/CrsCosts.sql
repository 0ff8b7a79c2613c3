comment CrsCosts.sql - the cost of every course for every term.
comment Run by "Term Dates" before the term invoices are made (InTerms.sql).
comment Each course gets one cost a term, by the first rule that fits it:
comment   a price per lesson: the price times the term's lessons on its weekday;
comment   no price: the default hourly rate times the minutes of a lesson
comment   times the lessons, divided by 60;
comment   no price and no default rate: 0, for a course with an alternative costing;
comment and an alternative costing that is a number replaces the cost.
comment The rules never overlap, so no course and term is costed twice.

comment A run cancelled after the costs were made leaves them behind: start afresh.
DELETE * FROM Tmp_CourseCosts;

Qry_Setup_Course_Costs;
Qry_Setup_Default_Course_Costs;
Qry_Setup_Default_Zero_Course_Costs;
Qry_Setup_Alternate_Course_Costs;

display Course costing finished.
