object Form1: TForm1
  OldCreateOrder = True
  OnCreate = FormCreate
  OnPaint = FormPaint
  OnResize = FormResize
  ClientWidth = 64
  ClientHeight = 48
end
