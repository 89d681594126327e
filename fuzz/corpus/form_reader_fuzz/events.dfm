OBJECT Form1: tform1
  oldcreateorder = TRUE
  ONCREATE = formcreate
  OnResize = FormResize
  OnDestroy = FormDestroy
  OnPaint = FormPaint
  ClientWidth = 320
  ClientHeight = 200
  PixelsPerInch = 120
  TextHeight = 1.5e3
END
