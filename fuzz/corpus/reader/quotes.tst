  "a, b" junk "x",	"" ,"line
end",1e3,+1,.5,1.,-
"never closes, ever