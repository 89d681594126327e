object Form1: TForm1
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
object A: TA
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
