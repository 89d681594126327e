object Main: TForm1
  Caption = 'It''s'#13#10'two ' +
    'lines'#$E9#233
  Font.Name = ''
  Font.Style = [fsBold, fsItalic, fsUnderline, fsStrikeOut]
  Color = $00FF8000
  Font.Color = clRed
  Font.Charset = 204
  Left = -$7FFFFFFF
  Top = 2147483647
end
