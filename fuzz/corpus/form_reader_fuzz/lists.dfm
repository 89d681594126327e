object Form1: TForm1
  Font.Style = [fsBold,
    fsItalic]
  Caption = ('a' 'b')
  Icon.Data = {0000010001}
  Items = <item end>
end
