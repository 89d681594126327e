object Form1: TForm1
  Left = 192
  Top = 110
  Width = 870
  Height = 640
  Caption = 'Form1'
  OnCreate = FormCreate
  OnPaint = FormPaint
end
