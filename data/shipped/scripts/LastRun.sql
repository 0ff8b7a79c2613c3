comment Prepares the report "Invoices of the Last Run": chooses the invoices that
comment an invoicing script made within a day of the newest of them.
display The invoices of the last run chosen
DELETE * FROM Tmp_Invoices;
INSERT INTO Tmp_Invoices (Tmp_Invoice_id) SELECT Invoice_id FROM Invoices
  WHERE Invoice_Generated = 0
  AND Invoice_Date >= DateAdd("d", -1, (SELECT Max(Invoice_Date) FROM Invoices WHERE Invoice_Generated = 0))
  ORDER BY Invoice_id;
