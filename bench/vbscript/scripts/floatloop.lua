local reps = tonumber(arg and arg[1]) or 1
local t0 = os.clock()
local x
for rep = 1, reps do
  x = 0.0
  for i = 1, 1000000 do x = x + i * 0.5 / 3.0 end
end
print("time " .. ((os.clock() - t0) / reps) .. " check " .. math.floor(x))
