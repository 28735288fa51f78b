local a = {}
local t0 = os.clock()
local s
for r = 1, 25 do
  for i = 0, 9999 do a[i] = i * r end
  s = 0
  for i = 0, 9999 do s = s + a[i] end
end
print("time " .. (os.clock() - t0) .. " check " .. s)
