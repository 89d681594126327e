object Form1: TForm1
  Left = 1
  object Panel1: TOtherForm
    Caption = 'child'
  end
  inherited Button: TButton
  end
end
